#pragma once
// Barcodes of the finished products of another source layout.
#include "run/contexto.h"

namespace migrations {

// One produtocodigobarra row per source barcode whose product is in the
// target, under the finished-product group of the product's source group.
// Every run adds the rows again; the migration code is not marked.
void MigrarCodigoBarras(run::ContextoExecucao& ctx);

// What the routine runs, for the check before a run.
run::SentencasRotina SentencasMigrarCodigoBarras();

}  // namespace migrations

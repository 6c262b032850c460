#pragma once
// Corrections of products already migrated, with the values taken again
// from the source product query.
#include "run/contexto.h"

namespace migrations {

// The label description from the source's short description, or from the
// product's own description when the source has none.
void AcertarDescricaoRotulo(run::ContextoExecucao& ctx);
// The description of the products of one target group (or of all).
void AcertarDescricaoProduto(run::ContextoExecucao& ctx);
// Cost, reference cost and margin of the products of one target group (or of
// all), per gram or millilitre for products kept in kilograms or litres.
void AcertarCustoVendaProduto(run::ContextoExecucao& ctx);

// What the routine runs, for the check before a run.
run::SentencasRotina SentencasAcertarDescricaoRotulo();
run::SentencasRotina SentencasAcertarDescricaoProduto();
run::SentencasRotina SentencasAcertarCustoVendaProduto();

}  // namespace migrations

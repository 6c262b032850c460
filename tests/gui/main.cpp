// The windows' tests run on the offscreen platform: no display needed.
#include <gtest/gtest.h>

#include "app/tratador_erros.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  app::Aplicacao aplicacao(argc, argv);
  return RUN_ALL_TESTS();
}

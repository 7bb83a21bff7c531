// fetchlinks [ADDRESS]: the window; ADDRESS replaces the default page address in the address box.
#include "fetchlinks/form1.h"
#include "forms/application.h"

int main(int argc, char** argv) {
  return forms::RunFormApplication<fetchlinks::TForm1>(argc, argv, "fetchlinks",
                                                       "org.linklisters.fetchlinks");
}

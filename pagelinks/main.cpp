// pagelinks [ADDRESS]: the window; ADDRESS replaces the default page address in the address box.
#include "forms/application.h"
#include "pagelinks/form1.h"

int main(int argc, char** argv) {
  return forms::RunFormApplication<pagelinks::TForm1>(argc, argv, "pagelinks",
                                                      "org.linklisters.pagelinks");
}

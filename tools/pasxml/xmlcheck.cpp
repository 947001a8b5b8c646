// pasxml_xmlcheck FILE...: loads each XML file with pugixml; prints the files that
// do not load (with pugixml's reason and offset) and exits with 1 if there are any.
#include <pugixml.hpp>

#include <iostream>

int main(int argc, char** argv) {
  int Bad = 0;
  for (int I = 1; I < argc; ++I) {
    pugi::xml_document Doc;
    pugi::xml_parse_result R = Doc.load_file(argv[I]);
    if (!R || !Doc.document_element()) {
      std::cout << argv[I] << ": " << R.description() << " at " << R.offset << "\n";
      ++Bad;
    }
  }
  return Bad ? 1 : 0;
}

// hopbeat-layercheck LAYERS_FILE SOURCE_ROOT [STAMP]: fails when a source file
// includes a folder its layer may not use. The build runs it before compiling
// any layer, and writes STAMP only when the check passes.
#include <fstream>
#include <iostream>
#include <sstream>

#include "layercheck/LayerCheck.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: hopbeat-layercheck LAYERS_FILE SOURCE_ROOT [STAMP]\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        const auto layers = layercheck::ParseLayers(text.str());
        const auto problems = layercheck::Check(layers, argv[2]);
        for (const auto& p : problems) std::cerr << argv[2] << "/" << layercheck::Format(p) << "\n";
        if (!problems.empty()) {
            std::cerr << problems.size() << " include(s) cross the layers declared with hb_layer in CMakeLists.txt\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 2;
    }
    if (argc == 4) std::ofstream(argv[3]) << "ok\n";
    return 0;
}

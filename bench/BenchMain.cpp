// The engine is started once, as the installer does, before any benchmark runs.
#include "resources/EngineArtwork.h"
#include "ui/core/Engine.h"
#include "ui/text/EditMenu.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    ex::setEditMenuBuilder(&ex::buildEditMenu);
    ex::engineStartup(quillnest::resources::engineArtwork());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

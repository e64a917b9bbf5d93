// Test entry: the engine is started once per test program, in the main
// thread's apartment, as the installer does before it creates any window.
#include "tests/support/TestSupport.h"

#include "base/OleApartment.h"
#include "resources/EngineArtwork.h"
#include "ui/core/Engine.h"
#include "ui/text/EditMenu.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (int code = qn::test::runChildModeIfAsked(argc, argv); code >= 0)
        return code;
    const ex::OleApartment apartment;
    ex::setEditMenuBuilder(&ex::buildEditMenu);
    ex::engineStartup(quillnest::resources::engineArtwork());
    return RUN_ALL_TESTS();
}

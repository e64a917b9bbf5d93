// The whole installation as "开始安装" runs it, minus its deliberate pauses:
// the switch to the progress page, the folder, the archive written, unpacked
// and deleted, the shortcuts, the registry entries and the configuration
// entry, every progress advance redrawn and presented on a shown layered
// window like the wizard's, the fill to 100 and the switch to the finish
// page. The pauses only dispatch what is pending. The desktop, the Start menu
// and the registry root are scratch places, so the machine is not touched.
// Compare with BM_ExtractFloor (the least work that unpacks the same files).
#include "app/Installation.h"
#include "app/Pause.h"
#include "resources/Artwork.h"
#include "resources/Payload.h"
#include "tests/support/FileTree.h"
#include "ui/core/Engine.h"
#include "ui/core/Text.h"
#include "ui/text/ProgressBar.h"
#include "ui/window/WindowHost.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace quillnest;

class WizardLikeWindow {
public:
    WizardLikeWindow() {
        window = ex::createTopLevelWindow({.x = 50, .y = 50, .width = 450, .height = 340});
        host.attachWindow(window, {.skinImage = resources::skinImageA(),
                                   .captionFlags = 0x14,
                                   .opacity = 255,
                                   .imageLayout = 1,
                                   .frameStyle = 7,
                                   .resizable = 0,
                                   .dragAnywhere = 0});
        ShowWindow(window, SW_SHOWNOACTIVATE);
        bar.create(window, 15, 285, 420, 30,
                   {.value = 0, .barColour = 0x9680E000, .barColour2 = 0x9650ADC7, .borderColour = 0x96C0C0C0});
    }
    ~WizardLikeWindow() { DestroyWindow(window); }

    HWND window = nullptr;
    ex::Ex_Window host;
    ex::Ex_ProgressBar bar;
};

void BM_Installation(benchmark::State& state) {
    WizardLikeWindow wizard;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring base = std::wstring(temp) + L"qn-bench-install-" + std::to_wstring(GetCurrentProcessId());
    qn::test::removeTree(base);
    CreateDirectoryW(base.c_str(), nullptr);
    for (const wchar_t* folder : {L"\\desktop", L"\\startmenu", L"\\startmenu\\Programs"})
        CreateDirectoryW((base + folder).c_str(), nullptr);
    const std::string baseA = ex::toAnsi(base);
    const std::string folder = baseA + "\\墨舟";
    const std::string registryPath = "Software\\QuillnestBench\\" + std::to_string(GetCurrentProcessId());
    HKEY root = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, registryPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root, nullptr);
    const InstallTargets targets{root, baseA + "\\desktop\\", baseA + "\\startmenu\\"};
    const ProgressHooks progress{
        .position = [&] { return wizard.bar.valueOf(); },
        .setPosition = [&](int value) { wizard.bar.valueOf(value); },
        .pause = [](int) { pumpPendingMessages(); },
        .random = &randomBetween,
    };

    for (auto _ : state) {
        state.PauseTiming();
        qn::test::removeTree(ex::toWide(folder));
        wizard.bar.valueOf(0);
        pumpPendingMessages();
        state.ResumeTiming();
        wizard.host.redrawSkin({.image = resources::skinImageA()});
        if (!createInstallFolder(folder) ||
            installPayload(folder, resources::payloadArchive(), {}, targets, progress) != InstallOutcome::Installed) {
            state.SkipWithError("installation failed");
            break;
        }
        fillProgress(progress);
        wizard.host.redrawSkin({.image = resources::skinImageB()});
        pumpPendingMessages();
    }
    RegCloseKey(root);
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QuillnestBench");
    qn::test::removeTree(base);
}
BENCHMARK(BM_Installation)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same installation without a window: only its work on the file system
// and the registry, and the progress arithmetic on a plain counter.
void BM_InstallationSteps(benchmark::State& state) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring base = std::wstring(temp) + L"qn-bench-steps-" + std::to_wstring(GetCurrentProcessId());
    qn::test::removeTree(base);
    CreateDirectoryW(base.c_str(), nullptr);
    for (const wchar_t* folder : {L"\\desktop", L"\\startmenu", L"\\startmenu\\Programs"})
        CreateDirectoryW((base + folder).c_str(), nullptr);
    const std::string baseA = ex::toAnsi(base);
    const std::string folder = baseA + "\\墨舟";
    const std::string registryPath = "Software\\QuillnestBench\\steps" + std::to_string(GetCurrentProcessId());
    HKEY root = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, registryPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root, nullptr);
    const InstallTargets targets{root, baseA + "\\desktop\\", baseA + "\\startmenu\\"};
    int position = 0;
    const ProgressHooks progress{
        .position = [&] { return position; },
        .setPosition = [&](int value) { position = value; },
        .pause = [](int) {},
        .random = &randomBetween,
    };

    for (auto _ : state) {
        state.PauseTiming();
        qn::test::removeTree(ex::toWide(folder));
        position = 0;
        state.ResumeTiming();
        if (!createInstallFolder(folder) ||
            installPayload(folder, resources::payloadArchive(), {}, targets, progress) != InstallOutcome::Installed) {
            state.SkipWithError("installation failed");
            break;
        }
        fillProgress(progress);
    }
    RegCloseKey(root);
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QuillnestBench");
    qn::test::removeTree(base);
}
BENCHMARK(BM_InstallationSteps)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

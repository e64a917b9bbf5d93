// The whole installation as "开始安装" runs it, minus its deliberate pauses:
// the switch to the progress page, the folder, the archive written, unpacked
// and deleted, the shortcuts, the registry entries and the configuration
// entry, every progress advance redrawn and presented on a shown layered
// window like the wizard's, the fill to 100 and the switch to the finish
// page. The pauses only dispatch what is pending. The desktop, the Start menu
// and the registry root are scratch places, so the machine is not touched.
// Its floor, which scripts/bench.sh computes from the same run, is the work
// no installer with this window can skip: BM_InstallationSteps, one dirty
// present (BM_PresentDirtyFloor) per progress advance and two whole presents
// (BM_PresentFloor) for the two page switches.
#include "app/FolderCheck.h"
#include "app/Installation.h"
#include "app/Pause.h"
#include "app/Skins.h"
#include "base/Text.h"
#include "resources/Payload.h"
#include "tests/support/FileTree.h"
#include "ui/core/Engine.h"
#include "ui/text/ProgressBar.h"
#include "ui/window/Panel.h"
#include "ui/window/WindowHost.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

using namespace quillnest;

class WizardLikeWindow {
public:
    WizardLikeWindow() {
        window = ex::createTopLevelWindow({.x = 50, .y = 50, .width = 450, .height = 340});
        host.attachWindow(window, {.captionFlags = 0x14,
                                   .opacity = 255,
                                   .imageLayout = 1,
                                   .frameStyle = 7,
                                   .resizable = 0,
                                   .dragAnywhere = 0,
                                   .skin = &skinA()});
        ShowWindow(window, SW_SHOWNOACTIVATE);
        // The wizard's bar sits on its progress page, a panel.
        page.create(window, 0, 50, 450, 290, 1);
        bar.create(page.handle(), 15, 285, 420, 30,
                   {.value = 0, .barColour = 0x9680E000, .barColour2 = 0x9650ADC7, .borderColour = 0x96C0C0C0});
    }
    ~WizardLikeWindow() { DestroyWindow(window); }

    HWND window = nullptr;
    ex::Ex_Window host;
    ex::Element<ex::Ex_Panel> page;
    ex::Element<ex::Ex_ProgressBar> bar;
};

// Scratch stand-ins for the places an installation writes to: a folder with
// a desktop and a Start menu, and a registry key as the root; all removed
// again afterwards. `install` runs the installation's file and registry work
// into a fresh folder, reporting a failure to the benchmark.
class ScratchMachine {
public:
    explicit ScratchMachine(const std::string& name) {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        const std::string id = name + "-" + std::to_string(GetCurrentProcessId());
        base_ = std::wstring(temp) + L"qn-bench-" + ex::toWide(id);
        qn::test::removeTree(base_);
        CreateDirectoryW(base_.c_str(), nullptr);
        for (const wchar_t* folder : {L"\\desktop", L"\\startmenu", L"\\startmenu\\Programs"})
            CreateDirectoryW((base_ + folder).c_str(), nullptr);
        folder_ = base_ + L"\\墨舟";
        registryPath_ = std::string(kRegistryParent) + "\\" + id;
        RegCreateKeyExA(HKEY_CURRENT_USER, registryPath_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root_,
                        nullptr);
        targets_ = {root_, base_ + L"\\desktop", base_ + L"\\startmenu"};
    }
    ~ScratchMachine() {
        RegCloseKey(root_);
        RegDeleteTreeA(HKEY_CURRENT_USER, registryPath_.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, kRegistryParent);  // only once it is empty
        qn::test::removeTree(base_);
    }
    ScratchMachine(const ScratchMachine&) = delete;
    ScratchMachine& operator=(const ScratchMachine&) = delete;

    // Untimed: the folder of the previous iteration goes.
    void clearInstallFolder() { qn::test::removeTree(folder_); }

    bool install(benchmark::State& state, const ProgressHooks& progress) {
        if (createInstallFolder(folder_) == FolderProblem::None &&
            installPayload(folder_, resources::payloadArchive(), {}, targets_, progress) == InstallOutcome::Installed) {
            return true;
        }
        state.SkipWithError("installation failed");
        return false;
    }

private:
    static constexpr const char* kRegistryParent = "Software\\QuillnestBench";
    std::wstring base_;
    std::wstring folder_;
    std::string registryPath_;
    HKEY root_ = nullptr;
    InstallTargets targets_;
};

void BM_Installation(benchmark::State& state) {
    WizardLikeWindow wizard;
    ScratchMachine machine("install");
    // Each advance redraws and presents the bar; scripts/bench.sh charges
    // every one of them a dirty present in BM_Installation's floor.
    std::int64_t advances = 0;
    const ProgressHooks progress{
        .position = [&] { return wizard.bar.valueOf(); },
        .setPosition =
            [&](int value) {
                ++advances;
                wizard.bar.valueOf(value);
            },
        .pause = [](int) { pumpPendingMessages(); },
        .random = &randomBetween,
    };

    for (auto _ : state) {
        state.PauseTiming();
        machine.clearInstallFolder();
        wizard.bar.valueOf(0);
        pumpPendingMessages();
        state.ResumeTiming();
        wizard.host.redrawSkin({.skin = &skinA()});
        if (!machine.install(state, progress))
            break;
        fillProgress(progress);
        wizard.host.redrawSkin({.skin = &skinB()});
        pumpPendingMessages();
    }
    state.counters["advances"] = benchmark::Counter(static_cast<double>(advances), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Installation)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same installation without a window: only its work on the file system
// and the registry, and the progress arithmetic on a plain counter.
void BM_InstallationSteps(benchmark::State& state) {
    ScratchMachine machine("steps");
    int position = 0;
    const ProgressHooks progress{
        .position = [&] { return position; },
        .setPosition = [&](int value) { position = value; },
        .pause = [](int) {},
        .random = &randomBetween,
    };

    for (auto _ : state) {
        state.PauseTiming();
        machine.clearInstallFolder();
        position = 0;
        state.ResumeTiming();
        if (!machine.install(state, progress))
            break;
        fillProgress(progress);
    }
}
BENCHMARK(BM_InstallationSteps)->Unit(benchmark::kMillisecond)->UseRealTime();

// Where BM_Installation's window time goes: switching the skin (rendering it
// and recomposing and presenting the whole window), and one progress advance
// (the bar redrawn and presented with its dirty rectangle).
void BM_InstallationSkinSwitch(benchmark::State& state) {
    WizardLikeWindow wizard;
    pumpPendingMessages();
    bool first = true;
    for (auto _ : state) {
        wizard.host.redrawSkin({.skin = first ? &skinA() : &skinB()});
        first = !first;
    }
}
BENCHMARK(BM_InstallationSkinSwitch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InstallationProgressStep(benchmark::State& state) {
    WizardLikeWindow wizard;
    pumpPendingMessages();
    int value = 0;
    for (auto _ : state) {
        value = value % 100 + 1;
        wizard.bar.valueOf(value);
    }
}
BENCHMARK(BM_InstallationProgressStep)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The pure rules of the installer: the folder made of a browser result, the
// quoted paths and the launch command, shortcut file names, and the progress
// arithmetic that must always end at exactly 100.
#include "app/InstallPaths.h"
#include "app/InstallProgress.h"
#include "app/Shortcut.h"
#include "base/Text.h"
#include "common/PathRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace quillnest;

TEST(BrowseResult, DriveRootsOfCToIGetTheNameDirectlyOtherFoldersABackslash) {
    struct Case {
        const wchar_t* chosen;
        const wchar_t* folder;
    };
    const Case cases[] = {
        {L"C:\\", L"C:\\Quillnest"},
        {L"D:\\", L"D:\\Quillnest"},
        {L"I:\\", L"I:\\Quillnest"},
        // Later drives and lower-case letters are not recognised as roots.
        {L"J:\\", L"J:\\\\Quillnest"},
        {L"d:\\", L"d:\\\\Quillnest"},
        {L"C:\\Program Files", L"C:\\Program Files\\Quillnest"},
        {L"E:\\书稿\\软件", L"E:\\书稿\\软件\\Quillnest"},
        {L"\\\\server\\share", L"\\\\server\\share\\Quillnest"},
        // A name GBK cannot hold stays as the browser gave it.
        {L"E:\\한글", L"E:\\한글\\Quillnest"},
        // Cancelled, or an item without a file-system path.
        {L"", L"D:\\Quillnest"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(folderFromBrowseResult(c.chosen, L"D:\\Quillnest"), c.folder) << "chosen: " << ex::toAnsi(c.chosen);
}

TEST(LaunchCommand, NamesTheProgramAndQuotesItsPath) {
    const LaunchCommand plain = launchCommand("D:\\Quillnest");
    EXPECT_EQ(plain.application, "D:\\Quillnest\\Quillnest.exe");
    EXPECT_EQ(plain.commandLine, "\"D:\\Quillnest\\Quillnest.exe\"");
    // Unquoted, this command line would run D:\My.exe if it existed.
    const LaunchCommand spaced = launchCommand("D:\\My Apps\\墨舟 Quillnest");
    EXPECT_EQ(spaced.application, "D:\\My Apps\\墨舟 Quillnest\\Quillnest.exe");
    EXPECT_EQ(spaced.commandLine, "\"D:\\My Apps\\墨舟 Quillnest\\Quillnest.exe\"");
    EXPECT_EQ(quotedPath(L"C:\\a b\\uninst.exe"), L"\"C:\\a b\\uninst.exe\"");
}

TEST(ShortcutFileName, AppendsLnkUnlessTheFileNameHasIt) {
    struct Case {
        const wchar_t* path;
        const wchar_t* file;
    };
    const Case cases[] = {
        {L"D:\\Quillnest\\墨舟", L"D:\\Quillnest\\墨舟.lnk"},
        // A dot in a folder name is not the file's extension.
        {L"C:\\users\\j.doe\\Desktop\\墨舟", L"C:\\users\\j.doe\\Desktop\\墨舟.lnk"},
        {L"D:\\v1.3\\墨舟", L"D:\\v1.3\\墨舟.lnk"},
        {L"C:\\x\\墨舟.lnk", L"C:\\x\\墨舟.lnk"},
        {L"C:\\x\\墨舟.LNK", L"C:\\x\\墨舟.LNK"},
        {L"C:\\x\\notes.txt", L"C:\\x\\notes.txt.lnk"},
        {L"lnk", L"lnk.lnk"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shortcutFileName(c.path), c.file) << ex::toAnsi(c.path);
}

TEST(FillPlan, EndsAtExactlyOneHundredFromEveryPosition) {
    for (int start = 0; start <= 100; ++start) {
        const std::vector<FillStep> plan = fillPlan(start);
        const int distance = 100 - start;
        int position = start;
        int pauses = 0;
        for (size_t i = 0; i < plan.size(); ++i) {
            const int step = plan[i].position - position;
            const bool last = i + 1 == plan.size();
            // Steps of two with a pause each; only an odd distance ends with
            // one step of one, and that one has no pause.
            if (last && distance % 2 == 1) {
                EXPECT_EQ(step, 1) << "from " << start;
                EXPECT_FALSE(plan[i].pauseAfter) << "from " << start;
            } else {
                EXPECT_EQ(step, 2) << "from " << start << " step " << i;
                EXPECT_TRUE(plan[i].pauseAfter) << "from " << start << " step " << i;
            }
            pauses += plan[i].pauseAfter;
            position = plan[i].position;
        }
        EXPECT_EQ(position, 100) << "from " << start;
        EXPECT_EQ(pauses, distance / 2) << "from " << start;
    }
    EXPECT_TRUE(fillPlan(100).empty());
    EXPECT_TRUE(fillPlan(103).empty());
}

// A bar as a plain counter, with the random draws and pauses it was asked for.
struct RecordingBar {
    int position = 0;
    std::vector<std::pair<int, int>> draws;
    std::vector<int> pauses;
    std::vector<int> values;
    int next = 0;
    std::vector<int> answers;

    ProgressHooks hooks() {
        return {
            .position = [this] { return position; },
            .setPosition =
                [this](int value) {
                    position = value;
                    values.push_back(value);
                },
            .pause = [this](int ms) { pauses.push_back(ms); },
            .random =
                [this](int low, int high) {
                    draws.emplace_back(low, high);
                    return answers[static_cast<size_t>(next++) % answers.size()];
                },
        };
    }
};

TEST(AdvanceProgress, AddsOneDrawPerRepetitionToTheCurrentPosition) {
    RecordingBar bar;
    bar.position = 7;
    bar.answers = {1, 5, 3};
    advanceProgress(bar.hooks(), 5, 1, 5);
    EXPECT_EQ(bar.values, (std::vector<int>{8, 13, 16, 17, 22}));
    EXPECT_EQ(bar.draws, (std::vector<std::pair<int, int>>(5, {1, 5})));
    EXPECT_TRUE(bar.pauses.empty());
}

TEST(AdvanceProgress, ExtremesOfTheStepsStillFillToExactlyOneHundred) {
    // Three archive steps of five draws and five item steps of one draw, all
    // at their lowest (1) or highest (5 and 3) values: 20 and 90 before the fill.
    for (const int high : {0, 1}) {
        RecordingBar bar;
        bar.answers = {high ? 5 : 1};
        for (int step = 0; step < 3; ++step)
            advanceProgress(bar.hooks(), 5, 1, 5);
        bar.answers = {high ? 3 : 1};
        for (int step = 0; step < 5; ++step)
            advanceProgress(bar.hooks(), 1, 1, 3);
        EXPECT_EQ(bar.position, high ? 90 : 20);
        fillProgress(bar.hooks());
        EXPECT_EQ(bar.position, 100);
        EXPECT_EQ(bar.pauses, std::vector<int>(high ? 5 : 40, kFillPauseMs));
    }
}

TEST(AdvanceProgress, TheProductGeneratorStaysWithinItsBoundsAndReachesBoth) {
    bool sawLow = false;
    bool sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        const int value = randomBetween(1, 5);
        ASSERT_GE(value, 1);
        ASSERT_LE(value, 5);
        sawLow |= value == 1;
        sawHigh |= value == 5;
    }
    EXPECT_TRUE(sawLow && sawHigh);
}

}  // namespace

// Messages a hosted window gets from senders the engine does not know: every
// engine-private message (0x2800 to 0x2814) with a table of hostile
// parameters, sent and posted from another process and from the window's own
// process. The window under attack lives in a child process of its own, so
// that a fault shows as that process's exit code instead of ending this
// program; afterwards it checks that it still runs, answers a click, and kept
// every piece of memory it owns.
#include "resources/EngineArtwork.h"
#include "tests/support/HostedWindow.h"
#include "tests/support/TestSupport.h"
#include "ui/core/MessageRecords.h"
#include "ui/text/EditMenu.h"
#include "ui/text/TextBox.h"

#include <gtest/gtest.h>
#include <winternl.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qn::test::HostedWindow;
using qn::test::ProbeElement;
using qn::test::rectOf;
namespace event = ex::event;

constexpr UINT kFirstPrivate = 0x2800;
constexpr UINT kLastPrivate = 0x2814;
// Posted by the sender after its table: the target checks itself and ends.
constexpr UINT kRunChecks = WM_APP + 1;
// Sent by the target to itself: proof that its window procedure still runs.
constexpr UINT kThunkProbe = WM_APP + 2;
constexpr ARGB kRed = 0xFFFF0000;
constexpr ARGB kGreen = 0xFF00FF00;
// Exit code of a target that faulted in the program's own code.
constexpr int kFaulted = 70;

// A 12-byte event record {code, p1, p2} in a VirtualAlloc block of its own,
// as a sender outside the engine makes one.
void* recordBlock(DWORD protection, std::int32_t code, std::int32_t p1, std::int32_t p2) {
    void* block = VirtualAlloc(nullptr, 12, MEM_COMMIT | MEM_RESERVE, protection);
    const std::int32_t fields[] = {code, p1, p2};
    if (block)
        std::memcpy(block, fields, sizeof(fields));
    return block;
}

bool committed(const void* address) {
    MEMORY_BASIC_INFORMATION info{};
    return VirtualQuery(address, &info, sizeof(info)) == sizeof(info) && info.State == MEM_COMMIT;
}

// What a sender needs to know of its target, as one line of numbers.
struct TargetFacts {
    std::uintptr_t window = 0;
    std::uintptr_t button = 0;
    std::uintptr_t textBox = 0;
    std::uintptr_t thunk = 0;
    std::uintptr_t freedBlock = 0;
    // Other memory the target owns and must keep: its back buffer, its
    // process heap, its thread's and its process's environment blocks.
    std::vector<std::uintptr_t> ownMemory;
    // Blocks holding records whose parameters the engine reads as pointers,
    // or that end an element's life.
    std::vector<std::uintptr_t> pointerRecords;
    // One-page private blocks of another component of the target's, of the
    // form an outside record takes: a page of zeros (a record of code 0) and
    // pages whose first word is a code the engine defines for no outside
    // sender.
    std::vector<std::uintptr_t> otherComponents;
    // Records of the agreed form with an event outside senders may send,
    // which the attack sends for no element of the window only.
    std::vector<std::uintptr_t> strayRecords;

    std::string line() const {
        std::ostringstream out;
        out << window << ' ' << button << ' ' << textBox << ' ' << thunk << ' ' << freedBlock;
        for (const std::vector<std::uintptr_t>* list : lists()) {
            out << ' ' << list->size();
            for (std::uintptr_t address : *list)
                out << ' ' << address;
        }
        return out.str();
    }
    static TargetFacts parse(const std::string& line) {
        TargetFacts facts;
        std::istringstream in(line);
        in >> facts.window >> facts.button >> facts.textBox >> facts.thunk >> facts.freedBlock;
        for (std::vector<std::uintptr_t>* list : facts.lists()) {
            std::size_t count = 0;
            in >> count;
            for (std::uintptr_t address; count > 0 && in >> address; --count)
                list->push_back(address);
        }
        return facts;
    }

private:
    std::vector<const std::vector<std::uintptr_t>*> lists() const {
        return {&ownMemory, &pointerRecords, &otherComponents, &strayRecords};
    }
    std::vector<std::vector<std::uintptr_t>*> lists() {
        return {&ownMemory, &pointerRecords, &otherComponents, &strayRecords};
    }
};

// mingw's NtCurrentTeb reads the segment register through an array of no
// length, which the compiler takes for an access out of its bounds.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
const TEB* currentThreadBlock() {
    return reinterpret_cast<const TEB*>(NtCurrentTeb());
}
#pragma GCC diagnostic pop

// The private message the target's window was handling last, for the report
// of a fault.
struct LastMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
LastMessage lastMessage;

// Stops the target at the first access violation in the program's own code
// or in memory that is no longer there (a released thunk), handled later or
// not: either is the fault looked for.
LONG CALLBACK stopAtFault(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD& record = *info->ExceptionRecord;
    if (record.ExceptionCode != EXCEPTION_ACCESS_VIOLATION && record.ExceptionCode != EXCEPTION_ILLEGAL_INSTRUCTION)
        return EXCEPTION_CONTINUE_SEARCH;
    MEMORY_BASIC_INFORMATION where{};
    VirtualQuery(record.ExceptionAddress, &where, sizeof(where));
    if (where.AllocationBase != GetModuleHandleW(nullptr) && where.State == MEM_COMMIT)
        return EXCEPTION_CONTINUE_SEARCH;
    std::printf("fault %08lx at %p handling message %#x (%#llx, %#llx)\n",
                static_cast<unsigned long>(record.ExceptionCode), record.ExceptionAddress, lastMessage.message,
                static_cast<unsigned long long>(lastMessage.wParam),
                static_cast<unsigned long long>(lastMessage.lParam));
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), kFaulted);
    return EXCEPTION_CONTINUE_SEARCH;
}

// The window under attack: a button that turns green when clicked, and a
// text box, whose class reads the parameter of event 12 (set text) as a
// pointer to the new text.
class Target {
public:
    Target() {
        AddVectoredExceptionHandler(1, &stopAtFault);
        w_.host.callbacks.onMessage = [this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message >= kFirstPrivate && message <= kLastPrivate)
                lastMessage = {message, wParam, lParam};
            if (message == kRunChecks) {
                checksAsked_ = true;
                return 0;
            }
            if (message == kThunkProbe) {
                ++probes_;
                return 0;
            }
            return -1;
        };
        button_.create(w_.window, rectOf(20, 20, 60, 40), ex::kind::kPushButton, {.visible = 1});
        button_.answers[event::kMayBePressed] = 1;
        button_.onEvent = [this](int code) {
            if (code == event::kClicked)
                button_.paint(kGreen);
        };
        text_.create(w_.window, 100, 20, 80, 26);
        const std::uint8_t* code = w_.host.windowThunk().code();
        thunkCopy_.assign(code, code + ex::WindowProcThunk::size());

        facts_.window = reinterpret_cast<std::uintptr_t>(w_.window);
        facts_.button = reinterpret_cast<std::uintptr_t>(&button_);
        facts_.textBox = reinterpret_cast<std::uintptr_t>(&text_);
        facts_.thunk = reinterpret_cast<std::uintptr_t>(code);
        const TEB* thread = currentThreadBlock();
        for (const void* owned :
             {static_cast<const void*>(w_.host.memBits()), static_cast<const void*>(GetProcessHeap()),
              static_cast<const void*>(thread), static_cast<const void*>(thread->ProcessEnvironmentBlock)}) {
            facts_.ownMemory.push_back(reinterpret_cast<std::uintptr_t>(owned));
        }
        const std::int32_t pointerCodes[][3] = {{event::kSetText, 1, 1},
                                                {event::kDestroyed, 0, 0},
                                                {event::kCreated, 1, 1},
                                                {event::kTransitionFrame, 0, 1},
                                                {event::kClicked, 1, 0}};
        for (DWORD protection : {PAGE_READWRITE, PAGE_EXECUTE_READWRITE}) {
            for (const auto& record : pointerCodes) {
                void* block = recordBlock(protection, record[0], record[1], record[2]);
                facts_.pointerRecords.push_back(reinterpret_cast<std::uintptr_t>(block));
            }
        }
        for (const std::int32_t code : {0, 0x4000, event::kMayBePressed, event::kResized}) {
            facts_.otherComponents.push_back(reinterpret_cast<std::uintptr_t>(recordBlock(PAGE_READWRITE, code, 0, 0)));
        }
        for (const std::int32_t code : {event::kClicked, event::kKeyDown})
            facts_.strayRecords.push_back(reinterpret_cast<std::uintptr_t>(recordBlock(PAGE_READWRITE, code, 0, 0)));
        // Released after the others, so that none of them takes its place.
        void* freed = recordBlock(PAGE_READWRITE, event::kClicked, 0, 0);
        VirtualFree(freed, 0, MEM_RELEASE);
        facts_.freedBlock = reinterpret_cast<std::uintptr_t>(freed);
    }

    const TargetFacts& facts() const { return facts_; }

    // Runs the window's messages until the sender asks for the checks.
    void serveUntilChecksAsked() {
        MSG message;
        while (!checksAsked_ && GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    // Prints each check that fails; answers how many did.
    int check() {
        int failures = 0;
        const auto expect = [&](bool ok, const char* what) {
            if (!ok) {
                std::printf("failed: %s\n", what);
                ++failures;
            }
        };
        const HWND window = w_.window;
        expect(IsWindow(window) && w_.host.window == window, "the window is alive and still hosted");
        const auto procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
        expect(procedure == w_.host.windowThunk().procedure(), "the thunk is still the window procedure");
        MEMORY_BASIC_INFORMATION page{};
        VirtualQuery(w_.host.windowThunk().code(), &page, sizeof(page));
        expect(page.State == MEM_COMMIT && page.Protect == PAGE_EXECUTE_READ, "the thunk page is still there");
        expect(page.State == MEM_COMMIT &&
                   std::memcmp(w_.host.windowThunk().code(), thunkCopy_.data(), thunkCopy_.size()) == 0,
               "the thunk's code is unchanged");
        if (page.State == MEM_COMMIT) {
            SendMessageW(window, kThunkProbe, 0, 0);
            CallWindowProcW(procedure, window, kThunkProbe, 0, 0);
        }
        expect(probes_ == 2, "the thunk still runs");
        for (std::uintptr_t owned : facts_.ownMemory)
            expect(committed(reinterpret_cast<void*>(owned)), "memory the process owns is still there");
        for (std::uintptr_t block : facts_.pointerRecords)
            expect(committed(reinterpret_cast<void*>(block)), "a refused record is not released");
        for (std::uintptr_t block : facts_.otherComponents)
            expect(committed(reinterpret_cast<void*>(block)), "another component's page is not released");
        for (std::uintptr_t block : facts_.strayRecords)
            expect(committed(reinterpret_cast<void*>(block)), "a record for no element of the window is not released");
        expect(w_.host.isLive(&button_) && w_.host.isLive(&text_), "both elements are alive");

        button_.paint(kRed);
        expect((w_.pixel(50, 40) & 0xFFFFFF) == 0xFF0000u, "the button is drawn");
        w_.mouse(WM_LBUTTONDOWN, 50, 40, MK_LBUTTON);
        w_.mouse(WM_LBUTTONUP, 50, 40);
        expect((w_.pixel(50, 40) & 0xFFFFFF) == 0x00FF00u, "a click turns the button green");
        return failures;
    }

private:
    HostedWindow w_;
    ProbeElement button_;
    ex::Element<ex::Ex_TextBox> text_;
    std::vector<std::uint8_t> thunkCopy_;
    TargetFacts facts_;
    bool checksAsked_ = false;
    int probes_ = 0;
};

// The hostile values of a parameter: no record, small numbers, a stack
// address, a block already released, the window's thunk page, other memory
// the target owns, blocks with pointer-carrying codes, -1.
std::vector<std::uintptr_t> hostileValues(const TargetFacts& facts, const void* stack) {
    std::vector<std::uintptr_t> values = {0,
                                          1,
                                          2,
                                          12,
                                          0x2804,
                                          0x7FFF,
                                          reinterpret_cast<std::uintptr_t>(stack),
                                          facts.freedBlock,
                                          facts.thunk,
                                          ~std::uintptr_t{0}};
    values.insert(values.end(), facts.ownMemory.begin(), facts.ownMemory.end());
    values.insert(values.end(), facts.pointerRecords.begin(), facts.pointerRecords.end());
    values.insert(values.end(), facts.otherComponents.begin(), facts.otherComponents.end());
    return values;
}

// Sends and posts every private message with every hostile value as lParam,
// with the same value and with each element as wParam; tries to post the
// window messages whose lParam the host reads as a pointer; then asks for the
// checks.
void attack(const TargetFacts& facts) {
    const std::int32_t onStack[3] = {event::kSetText, 1, 1};
    const auto window = reinterpret_cast<HWND>(facts.window);
    const std::vector<std::uintptr_t> values = hostileValues(facts, onStack);
    for (UINT message = kFirstPrivate; message <= kLastPrivate; ++message) {
        for (std::uintptr_t value : values) {
            for (std::uintptr_t wParam : {value, facts.button, facts.textBox}) {
                DWORD_PTR answer = 0;
                SendMessageTimeoutW(window, message, wParam, static_cast<LPARAM>(value), SMTO_NORMAL, 10000, &answer);
                PostMessageW(window, message, wParam, static_cast<LPARAM>(value));
            }
        }
    }
    // Records outside senders may send, for no element of the window: the
    // element is checked before the block is even looked at.
    for (std::uintptr_t record : facts.strayRecords) {
        for (std::uintptr_t wParam : {std::uintptr_t{0}, std::uintptr_t{1}, facts.window, facts.thunk, record,
                                      reinterpret_cast<std::uintptr_t>(onStack), ~std::uintptr_t{0}}) {
            DWORD_PTR answer = 0;
            SendMessageTimeoutW(window, ex::msg::kDeliverEvent, wParam, static_cast<LPARAM>(record), SMTO_NORMAL, 10000,
                                &answer);
            PostMessageW(window, ex::msg::kDeliverEvent, wParam, static_cast<LPARAM>(record));
        }
    }
    for (UINT message : {WM_SETTEXT, WM_GETMINMAXINFO, WM_WINDOWPOSCHANGED}) {
        for (std::uintptr_t value : values) {
            if (value != 0)
                PostMessageW(window, message, value, static_cast<LPARAM>(value));
        }
    }
    PostMessageW(window, kRunChecks, 0, 0);
}

int startEngine() {
    ex::setEditMenuBuilder(&ex::buildEditMenu);
    ex::engineStartup(quillnest::resources::engineArtwork());
    return 0;
}

// The target for another process: tells its facts on stdout, serves until
// the checks are asked for, and ends with the number of failed checks.
const bool targetMode = qn::test::registerChildMode("hostile-target", [] {
    startEngine();
    Target target;
    std::printf("%s\n", target.facts().line().c_str());
    std::fflush(stdout);
    target.serveUntilChecksAsked();
    return target.check();
});

// The same window attacked from its own process and thread.
const bool selfMode = qn::test::registerChildMode("hostile-self", [] {
    startEngine();
    Target target;
    attack(target.facts());
    target.serveUntilChecksAsked();
    return target.check();
});

// A child process of this program with its stdout on a pipe.
class Child {
public:
    explicit Child(const std::string& mode) {
        char self[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        std::string commandLine = std::string("\"") + self + "\" --child=" + mode;
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE writeEnd = nullptr;
        if (!CreatePipe(&read_, &writeEnd, &inherit, 0))
            return;
        SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process_);
        CloseHandle(writeEnd);
    }
    ~Child() {
        if (process_.hProcess) {
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
        if (read_)
            CloseHandle(read_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return process_.hProcess != nullptr; }
    // One line of its output, without the line end; empty at its end.
    std::string line() {
        std::string text;
        char c = 0;
        DWORD read = 0;
        while (ReadFile(read_, &c, 1, &read, nullptr) && read == 1 && c != '\n')
            text += c;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        return text;
    }
    // The rest of its output, once it has ended.
    std::string rest() {
        std::string text;
        char buffer[512];
        DWORD read = 0;
        while (ReadFile(read_, buffer, sizeof(buffer), &read, nullptr) && read > 0)
            text.append(buffer, read);
        return text;
    }
    DWORD exitCode() {
        WaitForSingleObject(process_.hProcess, INFINITE);
        DWORD code = ~0u;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

private:
    HANDLE read_ = nullptr;
    PROCESS_INFORMATION process_{};
};

// An engine record in flight, seen by another sender and sent on to another
// window, another element or as another message: none of them takes it, and
// the message that carries it still delivers it where it was posted to.
TEST(HostileMessages, AnEngineRecordSentOnElsewhereIsNotTaken) {
    HostedWindow first;
    HostedWindow second;
    ProbeElement meant;
    ProbeElement other;
    ProbeElement elsewhere;
    meant.create(first.window, rectOf(0, 0, 10, 10), ex::kind::kPushButton);
    other.create(first.window, rectOf(20, 0, 10, 10), ex::kind::kPushButton);
    elsewhere.create(second.window, rectOf(0, 0, 10, 10), ex::kind::kPushButton);
    const std::size_t before = ex::recordsInFlight();
    meant.postEvent(event::kClicked, 0, 7);
    MSG queued{};
    ASSERT_TRUE(PeekMessageW(&queued, first.window, ex::msg::kDeliverEvent, ex::msg::kDeliverEvent, PM_NOREMOVE));
    const LPARAM record = queued.lParam;
    for (ProbeElement* element : {&meant, &other, &elsewhere})
        element->events.clear();

    second.send(ex::msg::kDeliverEvent, reinterpret_cast<WPARAM>(&elsewhere), record);
    first.send(ex::msg::kDeliverEvent, reinterpret_cast<WPARAM>(&other), record);
    first.send(ex::msg::kQueueRepaint, ex::repaint::kAppend, record);
    EXPECT_TRUE(elsewhere.events.empty()) << "another window took the record";
    EXPECT_TRUE(other.events.empty()) << "another element took the record";
    EXPECT_EQ(ex::recordsInFlight(), before + 1) << "the record left the register";

    qn::test::pumpMessages();
    ASSERT_EQ(meant.eventsOf(event::kClicked).size(), 1u) << "the posted event was lost";
    EXPECT_EQ(meant.eventsOf(event::kClicked)[0].p2, 7);
    EXPECT_EQ(ex::recordsInFlight(), before);
}

TEST(HostileMessages, FromAnotherProcessNoParameterCrashesTheWindowOrFreesItsMemory) {
    Child target("hostile-target");
    ASSERT_TRUE(target.started());
    const TargetFacts facts = TargetFacts::parse(target.line());
    ASSERT_TRUE(IsWindow(reinterpret_cast<HWND>(facts.window)));
    ASSERT_NE(facts.thunk, 0u);
    attack(facts);
    const std::string output = target.rest();
    EXPECT_EQ(target.exitCode(), 0u) << output;
}

TEST(HostileMessages, FromTheWindowsOwnProcessNoParameterCrashesTheWindowOrFreesItsMemory) {
    Child target("hostile-self");
    ASSERT_TRUE(target.started());
    const std::string output = target.rest();
    EXPECT_EQ(target.exitCode(), 0u) << output;
}

}  // namespace

// ProfilingCommands.cpp - The profiling family of commands: function, profile, frames and
// feedback.
#include "CommandHandlers.h"
#include "CommandText.h"
#include "HostCommands.h"
#include "HostPlatform.h"
#include "HostSession.h"
#include "SampleObjectModel.h"
#include "StandInFeedback.h"
#include "profiler/ProfileOO.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

// Sets up script functions, switches profiling, runs frames and prints what the profiler recorded.
// The handlers share no state of their own: each checks its words, works on the host's session or
// registry, and writes its answer to the host's output. For the feedback table to have rows,
// functions must be set and profiling be on when frames run. FrameProgress serves the frames
// command alone, drawing on a separate stream while the run goes on.
constexpr long kMaximumFrames = 10000;
constexpr long kMaximumFrameMilliseconds = 1000;
constexpr long kMaximumCalls = 100;
constexpr long kMaximumCallMicroseconds = 10000;

// A line on the terminal, rewritten in place while frames run for more than a second: how many
// ran, at what rate, and the time left at that rate. Cleared before the answer.
class FrameProgress {
public:
    FrameProgress(HostCommands& host, int count)
        : host(host), to(host.ProgressOutput()), count(count) {}

    // Draws nothing without a progress stream, in the first second, within a quarter second of the
    // last drawing, or once all frames are done, since the answer follows then. For example, 300
    // of 1000 frames after 2 seconds give a rate of 150, and 700 / 150 leaves about 4.7 seconds.
    void Show(int done, double seconds) {
        if (to == nullptr || seconds < kQuiet || seconds - shownAt < kEvery || done >= count)
            return;
        if (width == 0) host.Out() << std::flush;  // the echo stands above the line
        shownAt = seconds;
        const double rate = done / seconds;
        const std::string line = "frames: " + std::to_string(done) + " of " +
                                 std::to_string(count) + ", " + Fixed(rate, 1) + " a second, " +
                                 Fixed((count - done) / rate, 0) + " s left";
        *to << "\r" << line << std::string(width > line.size() ? width - line.size() : 0, ' ')
            << std::flush;
        // Remembered so that a shorter line after this one is padded with blanks: after 45
        // characters, a line of 43 gets 2 blanks, or the old end would stay visible.
        width = line.size();
    }
    void Clear() {
        // A width of 0 means no line was drawn, which also covers a null stream, so the pointer is
        // not followed then.
        if (width > 0) *to << "\r" << std::string(width, ' ') << "\r" << std::flush;
    }

private:
    static constexpr double kQuiet = 1.0;   // seconds without a line
    static constexpr double kEvery = 0.25;  // seconds between rewrites

    HostCommands& host;
    std::ostream* to;
    int count;
    double shownAt = 0;
    size_t width = 0;  // of the line shown, 0 before the first
};

}  // namespace

namespace commands {

bool Function(HostCommands& host, const Words& args, std::string& error) {
    InstanceAt at;
    MemberAt member;
    long calls = 0;
    long microseconds = 0;
    // The checks run from left to right and stop at the first failure, whose reason stays in
    // error. LocateMember needs the instance that FindInstance has just filled in.
    if (!host.FindInstance(args[0], at, error) ||
        !host.LocateMember(at.instance, args[1], member, error) ||
        !ParseNumber(args[2], 1, kMaximumCalls, "CALLS", calls, error) ||
        !ParseNumber(args[3], 0, kMaximumCallMicroseconds, "MICROSECONDS", microseconds, error)) {
        return false;
    }
    HostSession& session = host.Session();
    std::vector<std::string> sharing;
    for (const std::string& path : session.FunctionPathsAt(at.group, at.channel)) {
        // Gathered before SetFunction adds this one. Its own path is skipped, so setting the same
        // function again does not report it as sharing a record with itself.
        if (path != args[1]) sharing.push_back(path);
    }
    session.SetFunction(ScriptFunction{at.name, args[1], at.group, at.channel,
                                       member.item->GetDef(), member.memberIndex,
                                       static_cast<int>(calls), static_cast<int>(microseconds)});
    host.Out() << "function " << at.name << " " << args[1] << ": " << Counted(calls, "call")
               << " of " << microseconds << " us a frame, shown in "
               << host.ChannelLabel(at.group, at.channel) << "'s feedback"
               << (sharing.empty() ? "" : " (one profiler record with " + Join(sharing) + ")")
               << "\n";
    return true;
}

bool Profile(HostCommands& host, const Words& args, std::string&) {
    HostSession& session = host.Session();
    // Any word other than "on" switches profiling off. The answer reads the state back from the
    // registry instead of repeating the word.
    session.Registry()->SetEnableProfiling(args[0] == "on");
    host.Out() << "profiling " << (session.Registry()->GetEnableProfiling() ? "on" : "off") << ", "
               << Counted(static_cast<long>(session.Functions().size()), "script function") << "\n";
    return true;
}

bool Frames(HostCommands& host, const Words& args, std::string& error) {
    long count = 0;
    long milliseconds = 0;
    // The second word is optional; without it milliseconds stays 0. The upper limits also keep
    // both numbers within int for the casts below.
    if (!ParseNumber(args[0], 1, kMaximumFrames, "COUNT", count, error) ||
        (args.size() == 2 && !ParseNumber(args[1], 0, kMaximumFrameMilliseconds, "MILLISECONDS",
                                          milliseconds, error))) {
        return false;
    }
    HostSession& session = host.Session();
    // Frames may sleep for long: what the script showed so far is seen meanwhile.
    if (milliseconds > 0) host.Out() << std::flush;
    FrameProgress progress(host, static_cast<int>(count));
    // The first callback tells the run when to stop early, on Ctrl-C or a request to end; the
    // second passes the frames done and the seconds gone to the progress line.
    const HostSession::FrameRun run = session.RunFrames(
        static_cast<int>(count), static_cast<int>(milliseconds),
        [] { return InterruptPending() || EndRequest() != 0; },
        [&progress](int done, double seconds) { progress.Show(done, seconds); });
    // Must come before the answer is written, or the answer would begin on the same terminal line
    // as the leftover progress text.
    progress.Clear();
    std::ostream& out = host.Out();
    // Fewer frames than asked for means the run was stopped, as in "120 of 500 frames
    // (interrupted)". That still counts as a successful command.
    if (run.frames < count) {
        out << run.frames << " of " << Counted(count, "frame") << " (interrupted)";
    } else {
        out << Counted(count, "frame");
    }
    out << " in " << Fixed(run.seconds, 2) << " s, profiling "
        << (session.Registry()->GetEnableProfiling() ? "on" : "off") << ": "
        << Counted(run.feedbackTexts, "feedback text") << " written\n";
    return true;
}

bool Feedback(HostCommands& host, const Words&, std::string&) {
    HostSession& session = host.Session();
    Oru_InterfaceUnique* registry = session.Registry();
    ProfileOO* profiler = registry->GetProfiler();
    Rows rows{{"channel", "function", "calls", "share", "time", "feedback text"}};
    // The null test sits in the loop condition, so without a profiler the table keeps only its
    // heading and WriteTable gets the text for the empty case.
    for (int r = 0; profiler != nullptr && r < profiler->records.GetItemCount(); ++r) {
        const auto* record = static_cast<const FunctionTimeRecord*>(profiler->records.GetItem(r));
        if (record == nullptr) continue;
        // A record holds only a definition and a member index. When either no longer leads to a
        // loaded interface and its member, the row stays and shows "?" as its function.
        auto* item = dynamic_cast<InterfaceChannel*>(registry->GetInterface(record->interfaceDef));
        const MemberDeclaration* member =
            item != nullptr ? item->GetDeclaration(record->extraValue) : nullptr;
        Zem_ChannelGroup* group = session.Engine().GetChannelGroup(record->groupIndex);
        Zem_Channel* channel = group != nullptr ? group->GetChannel(record->channelIndex) : nullptr;
        // A missing group, channel or feedback object ends up as null here, and the last column
        // then shows "-", as it does when no text has been written yet.
        auto* feedback = dynamic_cast<StandInFeedback*>(
            channel != nullptr ? channel->GetFeedbackClass() : nullptr);
        rows.push_back(
            {host.ChannelLabel(record->groupIndex, record->channelIndex),
             item != nullptr && member != nullptr ? ItemName(item) + "." + member->name : "?",
             std::to_string(record->storedCallCount), Fixed(record->averagePercent, 2) + "%",
             Fixed(record->averageMs, 3) + " ms",
             feedback != nullptr && feedback->GetUpdateCount() > 0
                 ? TypedText(feedback->GetFeedbackText()) + " (" +
                       Counted(feedback->GetUpdateCount(), "text") + " written)"
                 : "-"});
    }
    std::ostream& out = host.Out();
    // The heading counts as one row, so the explanation appears only when at least one record
    // follows.
    if (rows.size() > 1) {
        out << "calls, share (of the frame's time) and time: the last frame's; the feedback text: "
               "the profiler's once-a-second report, the figures of the frame that ended then\n";
    }
    host.WriteTable(
        rows, "the profiler has no records (profiling off, no functions, or renewed by event 4)");
    return true;
}

}  // namespace commands

// ActivityReport.cpp - The report after each command of what the module had the host do: group
// files loaded, directories listed, files new in the project's Include directory, sink messages.
#include "CommandText.h"
#include "DefinitionFileNotes.h"
#include "HostCommands.h"
#include "HostFiles.h"
#include "HostSession.h"

void HostCommands::ReportActivity() {
    const std::vector<HostActivity> activity = session.TakeActivity();
    // The module writes into <project>/Include, and copies fail, only while it loads or scans
    // (each copy is followed by a rescan of the project). After a command without either (most
    // lines of a script) only the sinks may have something new: nothing else is looked at.
    if (!activity.empty()) {
        bool listedHostTree = false;
        const std::string hostInclude = session.HostIncludeDirectory();
        // What the host sees of the files the module passed over meanwhile, each said once.
        std::vector<std::string> notes;
        DefinitionFileNotes files(session);
        const auto note = [&](const std::string& text) {
            if (!text.empty() && session.FirstTimeNoted(text)) notes.push_back(text);
        };
        for (size_t i = 0; i < activity.size(); ++i) {
            const HostActivity& step = activity[i];
            const std::string indent(2 + 2 * static_cast<size_t>(step.depth), ' ');
            if (step.kind != HostActivity::ListedDirectory) {
                out << indent << "load " << session.Shorten(step.path)
                    << (step.kind == HostActivity::FailedGroup ? "  (failed)" : "") << "\n";
                if (step.kind == HostActivity::FailedGroup) {
                    for (const std::string& behind : files.UnusableFilesBehind(step.path)) {
                        note(behind);
                    }
                } else {
                    note(files.StaleCopy(step.path));
                    for (const std::string& shadowed : files.Shadowed(step.path)) note(shadowed);
                }
                continue;
            }
            if (step.path == hostInclude) listedHostTree = true;
            // The directories of one walk share a line: a walk lists its root, then what is below.
            std::vector<std::string> listed{session.Shorten(step.path)};
            const std::string below = step.path + kPathSeparatorText;
            while (i + 1 < activity.size() &&
                   activity[i + 1].kind == HostActivity::ListedDirectory &&
                   activity[i + 1].depth == step.depth &&
                   activity[i + 1].path.compare(0, below.size(), below) == 0) {
                listed.push_back(session.Shorten(activity[++i].path));
            }
            out << indent << "list " << Join(listed) << "\n";
        }
        const std::vector<std::string> copied = session.TakeIncludeChanges();
        if (!copied.empty()) {
            out << "  new in " << session.Shorten(session.ProjectIncludeDirectory()) << ": "
                << Join(copied) << "\n";
        }
        for (const std::string& failure : session.TakeFailedCopies())
            out << "  note: " << failure << "\n";
        if (listedHostTree && !notedInclude) {
            // The module copies host definitions into the project without a word when it cannot;
            // what the host can see of the reason, it says once.
            const std::string why = session.WhyIncludeIsNotWritable();
            if (!why.empty()) {
                notedInclude = true;
                out << "  note: " << why << "\n";
            }
        }
        for (const std::string& text : notes) out << "  note: " << text << "\n";
    }
    for (const std::string& message : session.TakeMessages()) out << "  sink " << message << "\n";
}

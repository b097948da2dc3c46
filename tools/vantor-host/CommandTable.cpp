// CommandTable.cpp - The table of vantor-host's commands: names, argument patterns, help texts,
// examples and handlers (the handlers live in one file per family, CommandHandlers.h); usages,
// the match of a line's words against a pattern, and what each place of it may hold.
#include "CommandTable.h"

#include <iterator>

#include "CommandHandlers.h"
#include "CommandText.h"

namespace {

// Constant, so that every pattern is read, and checked, when the program is compiled.
constexpr CommandSpec kCommands[] = {
    {"help", "[COMMAND]", "list the commands, or show one in full",
     "Without COMMAND: what the argument words mean and one line per command. With COMMAND: its "
     "usage, what it answers, and an example.",
     "", "help morph", &commands::Help},
    {"source", "FILE", "run the commands of a script file, then go on",
     "Runs FILE's lines as a script: its account lines are printed, each command is echoed, and "
     "it stops at its first refused line, which refuses the source line with FILE:LINE: reason. "
     "A relative FILE is found beside the script that sources it, or in the current directory "
     "at the prompt. Scripts may source others, 16 deep.",
     "Its lines are echoed as a script's are. A refusal inside names both, each script by the "
     "path it was found at: `outer.vhs:4: checks.vhs:2: expected ...` (`lib/checks.vhs:2` for "
     "a `source checks.vhs` in `lib/outer.vhs`). Too deep a chain names its outermost and "
     "innermost lines and the depth between.",
     "source checks.vhs", &commands::Source},
    {"load", "class|interface ITEM", "find a definition, loading its group file when needed",
     "Asks the registry for the class or interface (GetOrInitInterfaceComb, GetOrInitInterface), "
     "which finds its definition group file on disk by its trailer and has the host load it. "
     "Answers its name, registry slot, identity, and whether it was loaded now or registered "
     "already, with the file it came from; or \"not found\".",
     "`class Table: slot 1, IDENTITY, registered already from <project>/Include/Furniture.CGR`, or "
     "`class IDENTITY: not found`, followed, when a file the module cannot use declares it, by "
     "that file and how to mend it (`; FILE declares Cat but carries no definition trailer: "
     "vantor-defs stamp FILE`).",
     "load class Table", &commands::Load},
    {"load-all", "", "load every definition file of the project not loaded yet",
     "Has the registry load every definition group file of the project tree that is not loaded "
     "(LoadAllProjectFiles); answers how many groups that added.",
     "", "load-all", &commands::LoadAll},
    {"describe", "[class|interface] ITEM", "a class's or interface's positions, members and group",
     "Loads the definition when needed, as load does, then shows it. A class: its positions (label "
     "and interface), each interface's members with kind and default, the class's own values, and "
     "the group file that defines it. An interface: its members (kind, public or private, "
     "default) and its group. Give class or interface when a name names both.",
     "A class: a heading line (`class Crate: slot 0, IDENTITY, defined in group 1 Parts, "
     "<project>/Parts.CGR, 3 positions`), then the columns `position` (the label), `interface`, "
     "`member`, `kind` (number or text, and private), `default` (the interface's default), `class "
     "value` (the class's own value, from its `value.` settings, or `-`). An interface: the "
     "heading line, then `member`, `index` (the member index `private` also takes), `kind`, "
     "`default`.",
     "describe Crate", &commands::Describe},
    {"registries", "", "the registered interfaces and classes by slot",
     "One row per slot of the interface registry, then of the class registry: the name, the "
     "group that defines it, and its identity {group GUID}/{item GUID}; a free slot says (free).",
     "Columns: `registry` (interface or class), `slot` (the registry slot; classes and interfaces "
     "number their own slots), `name` (the channel's name in its group file), `group` (the slot "
     "and file name of the group that defines it), `identity` (`{group GUID}/{item GUID}`).",
     "registries", &commands::Registries},
    {"groups", "", "the loaded channel groups by slot",
     "One row per loaded channel group: its slot, its GUID, how many channels it holds, and its "
     "file; the project is marked.",
     "Columns: `slot` (the engine's group slot, which GROUP arguments take), `GUID` (the group's "
     "GUID, from its `Guid` line), `channels` (how many channels it holds), `file` (where it was "
     "loaded from; `(the project)` marks the current project).",
     "groups", &commands::Groups},
    {"channels", "[GROUP]", "a group's channels (the project's by default) and feedback texts",
     "One row per channel of the group: its name with group:channel, its type (the name its "
     "descriptor gives, else its type GUID), and the text in its feedback area.",
     "Columns: `channel` (its name and group:channel), `type`, `feedback text` (`-` when none was "
     "written).",
     "channels Geometry", &commands::Channels},
    {"types", "", "the channel types: name, GUID and the module that registered each",
     "One row per channel type the engine knows: the name Channel lines give, its GUID, and the "
     "channel module it came from ((built in) for the host's own). Two types of one name are "
     "named in a warning after the table: a Channel line naming it gets the first; so is a "
     "module that registers a GUID another module registered before, which it replaces.",
     "Columns: `type` (the name its descriptor gives; `-` for none), `GUID`, `module` (the module "
     "file, or `(built in)`). Then `warning: 2 types are named 'Lamp': {GUID} from "
     "<app>/channels/A.so and {GUID} from <app>/channels/B.so; a Channel line naming it gets the "
     "first` for each name two types share.",
     "types", &commands::Types},
    {"include", "", "the files in the project's Include directory",
     "The files the module copied into <project>/Include, with their sizes.",
     "Columns: `file`, `bytes` (`-` for what is not a regular file).", "include",
     &commands::Include},
    {"create", "NAME CLASS", "a new instance of CLASS in the project group",
     "Creates a class instance named NAME in the project group; the registry gives it a "
     "class-instance ID. The class is loaded when needed. NAME is 1 to 63 of A-Z a-z 0-9 _ - . "
     "and is not an existing instance's name in either letter case.",
     "`crate-9: a new Crate in the project (0:3), ID 3`.", "create crate-9 Crate",
     &commands::Create},
    {"get", "INSTANCE [LABEL.MEMBER]", "read a value (every value without LABEL.MEMBER)",
     "LABEL is a position of the instance's class, MEMBER a member of the interface there. The "
     "value is read through the registry's member lookup. Without LABEL.MEMBER: a table of every "
     "value with its kind; (default) marks values never written.",
     "With LABEL.MEMBER: `crate-1 Shape.Area = 2.5`, and `(default)` when the value was never "
     "written. Without: a heading line (`crate-1, a Crate with the ID 0:`) and the columns "
     "`member` (LABEL.MEMBER), `kind` (number or text), `value` (texts in double quotes, as they "
     "would be typed), and `(default)` where the value was never written.",
     "get crate-9 Shape.Area", &commands::Get},
    {"set", "INSTANCE LABEL.MEMBER VALUE", "write a value (quote a text with blanks)",
     "Writes a number (written in full, as in C) or a text; the answer shows the value as it "
     "would be typed.",
     "", "set crate-9 Label.Tag \"keep dry\"", &commands::Set},
    {"reset", "INSTANCE LABEL.MEMBER", "set a value back to its default",
     "Resets the member through the registry (ResetMemerInstance) and shows the value after.", "",
     "reset crate-9 Label.Tag", &commands::Reset},
    {"ref",
     {"take INSTANCE", "test INSTANCE REF", "release INSTANCE REF"},
     "take, test or give back a reference",
     "take: a new reference ID for the instance (GetClassInstanceIDRef). test: whether reference "
     "REF is valid. release: gives REF back, and says whether it was released now, had been "
     "released already, or was never taken. test and release also take #ID for an ID that no "
     "instance has any more.",
     "`reference 0 to crate-1 (ID 0)`; test adds `: valid` or `: not valid`; release adds "
     "`released`, `released (it was no longer valid)`, `was released already; nothing changed` or "
     "`was never taken; nothing released`.",
     "ref take crate-9",
     &commands::Ref},
    {"instances", "", "the class instances with their IDs and valid references",
     "One row per class instance: name, where it is (group:channel), class, class-instance ID, "
     "and the reference IDs that are valid.",
     "Columns: `instance` (its name), `at` (group slot:channel index), `class`, `ID` (its "
     "class-instance ID, which `#ID` names), `valid references` (the reference IDs that test "
     "valid, or `-`).",
     "instances", &commands::Instances},
    {"delete", "INSTANCE", "delete a class instance from its group",
     "Deletes the instance's channel: its class-instance ID and every reference to it become "
     "invalid, and the script functions of the instance are dropped. Its place in the group stays "
     "empty, so that the other channels keep their group:channel.",
     "`table-1: deleted from 0:1; the ID 1 and its references are no longer valid`, and how many "
     "script functions were dropped with it.",
     "delete table-1", &commands::Delete},
    {"morph", "INSTANCE CLASS", "make the instance an instance of another loaded class",
     "Morphs the instance through the registry (MorphClassInstance); the class must be loaded. "
     "Answers whether it kept its ID and its references, then one row per position of the old "
     "class: the interface there and the new class's position that took its values, or dropped. "
     "The k-th position holding an interface goes to the k-th position holding it in the new "
     "class; positions only the new class has start at their defaults.",
     "The first line: `crate-1: Crate -> Table, ID 0 kept, 1 of 1 reference valid` (the old and "
     "new class, whether the ID was kept, and how many of the references valid before are valid "
     "after). Then the columns `position` (a position of the old class; `(new) LABEL` for a "
     "position only the new class fills), `interface` (the interface there), `values` (`carried to "
     "LABEL`, the new class's position that took its values; `dropped`; or `defaults` for a new "
     "position).",
     "morph crate-9 Table", &commands::Morph},
    {"private", "GROUP INTERFACE MEMBER", "may channels of GROUP use that member?",
     "Asks the registry's private-access check (CheckPrivateState) for MEMBER (a name or an index) "
     "of INTERFACE, asked from channels of GROUP.",
     "`Shape.Serial (private, member 2) asked from group 0 Workshop: refused; Shape belongs to "
     "group 2 Geometry`.",
     "private Workshop Shape Serial", &commands::Private},
    {"function", "INSTANCE LABEL.MEMBER CALLS MICROSECONDS",
     "a script function that every frame calls CALLS times",
     "Every frame calls it CALLS times (1 to 100), each call busy for MICROSECONDS (0 to 10000); "
     "while profiling is on each call is timed and reported (AddFunctionTime) to show in the "
     "instance's feedback. Functions of one instance share its profiler record.",
     "", "function crate-9 Shape.Area 2 100", &commands::Function},
    {"profile", "on|off", "switch the registry's profiling on or off",
     "SetEnableProfiling; answers the state and how many script functions there are.", "",
     "profile on", &commands::Profile},
    {"frames", "COUNT [MILLISECONDS]", "run frames: event 2, the functions, event 3",
     "Runs COUNT frames (1 to 10000), each at least MILLISECONDS long (0 to 1000, the rest slept). "
     "Ctrl-C stops it after the frame that is running. Answers the time taken and how many "
     "feedback texts the profiler wrote. When standard error is a terminal, a run of more than a "
     "second shows a progress line there (frames run, frames a second, seconds left), wiped "
     "before the answer.",
     "`60 frames in 1.21 s, profiling on: 4 feedback texts written`; after Ctrl-C `37 of 10000 "
     "frames (interrupted) in ...`.",
     "frames 3 10", &commands::Frames},
    {"feedback", "", "the profiler's records and the feedback texts it wrote",
     "One row per profiler record: the channel it reports to, the function, then the last "
     "frame's calls, share of the frame and time, and the channel's feedback text, which the "
     "profiler writes once a second with the figures of the frame that ended then.",
     "A line explains the columns, then: `channel` (the channel the record reports to, with its "
     "group:channel), `function` (INTERFACE.MEMBER), `calls` (calls in the last frame), `share` "
     "(their share of the last frame's time, in percent), `time` (their time in the last frame), "
     "`feedback text` (what the profiler wrote into the channel's feedback at its last "
     "once-a-second report, with the figures of the frame that ended then, and how many texts it "
     "wrote).",
     "feedback", &commands::Feedback},
    {"event4", "", "send host event 4: the module starts its scans and its profile over",
     "The registry replaces its definition manager (its scans start over) and its profiler (its "
     "records go).",
     "", "event4", &commands::Event4},
    {"messages", "", "every message the engine's sinks received",
     "Every message sinks A, B and C received in the session, in order per sink.",
     "Columns: `sink` (A registry and reference errors, B the forced-ID error, C group loading), "
     "`message` (with `<app>` and `<project>` for the two directories, but for a `FILE:LINE:` "
     "it starts with, which keeps the file's real path).",
     "messages", &commands::Messages},
    {"expect",
     {"value INSTANCE LABEL.MEMBER VALUE", "class INSTANCE CLASS", "ref INSTANCE REF valid|invalid",
      "message TEXT", "feedback CHANNEL TEXT"},
     "fail the script unless something holds",
     "Checks without changing anything, and refuses the line with \"expected ..., got ...\" when "
     "the check fails (a script then stops with exit status 1). value: the member holds VALUE; "
     "class: the instance is of CLASS; ref: reference REF is valid or invalid; message: a message "
     "that a sink received holds TEXT; feedback: the text in the channel's feedback area holds "
     "TEXT.",
     "When it holds: `as expected: ...`. When not, the line is refused: `FILE:LINE: expected "
     "crate-1 Shape.Area = 3, got 2.5` in a script (which then stops with exit status 1), `error: "
     "expected ...` at the prompt.",
     "expect class crate-9 Table",
     &commands::Expect},
    {"format", "[text|tsv|json]", "how tables are written: aligned text, TSV or JSON Lines",
     "text: aligned columns (the default). tsv: a header line, then one line per row, cells "
     "separated by tabs (a tab, line feed or backslash in a cell written \\t, \\n, \\\\). json: "
     "JSON Lines, one object per row keyed by the column names, every value a string. Other lines "
     "of an answer stay as they are. Without a word: the format now. --format sets it at the "
     "start.",
     "`tables as json`.", "format text", &commands::Format},
    {"quit", "", "end the session", "Ends the run; the host then ends in order.", "", "quit",
     &commands::Quit},
    {"exit", "", "end the session (as quit)", "Ends the run; the host then ends in order.", "",
     "exit", &commands::Quit},
};

// The constant array copied, in the same order, into the vector that CommandTable hands out. The
// vector is filled while the program starts, not when it is compiled, so an initialiser of a
// global in another source file may run before it and find it empty. It is const and lives to the
// end of the run, so pointers into it stay good.
const std::vector<CommandSpec> kTable(std::begin(kCommands), std::end(kCommands));

// Takes exactly length characters from text, so the word needs no null after it and may be a
// stretch of a longer pattern string.
std::string WordText(const CommandPattern::Word& word) { return {word.text, word.length}; }

}  // namespace

// Splits the word at its bars, in the order written. A word without a bar comes back as its one
// alternative, so callers need no special case for it. This function is declared in the header,
// which is why the unnamed namespace closes before it and opens again after it.
std::vector<std::string> AlternativesOf(const CommandPattern::Word& word) {
    std::vector<std::string> alternatives;
    const std::string text = WordText(word);
    // The test is <= so that the piece after the last bar is taken even when it is empty; an empty
    // word likewise gives one empty alternative. The loop ends because from moves past text.size()
    // once no bar is left.
    for (size_t from = 0; from <= text.size();) {
        size_t bar = text.find('|', from);
        if (bar == std::string::npos) bar = text.size();
        alternatives.push_back(text.substr(from, bar - from));
        // Steps over the bar. For "on|off" the first round cuts 0 to 2 (on) and sets from to 3;
        // the second finds no bar, cuts 3 to 6 (off) and sets from to 7, past the size of 6.
        from = bar + 1;
    }
    return alternatives;
}

namespace {

// The argument has to equal a whole alternative, letter case included: for "on|off", neither "ON"
// nor "o" passes. Abbreviations are therefore refused by MatchForm, which relies on this test.
bool IsOneOf(const std::string& arg, const CommandPattern::Word& word) {
    for (const std::string& alternative : AlternativesOf(word)) {
        if (arg == alternative) return true;
    }
    return false;
}

// "on or off", "take, test or release".
std::string Alternatives(const CommandPattern::Word& word) {
    const std::vector<std::string> alternatives = AlternativesOf(word);
    std::string sentence;
    for (size_t i = 0; i < alternatives.size(); ++i) {
        // The separator goes before each word, so it depends on whether this one is the first, in
        // the middle or the last. "text|tsv|json" gives "text", then ", tsv", then " or json":
        // "text, tsv or json". With two alternatives the middle case never occurs, and a single
        // one stands bare.
        sentence += (i == 0 ? "" : i + 1 < alternatives.size() ? ", " : " or ") + alternatives[i];
    }
    return sentence;
}

// The words that choose the forms of a command of several: "value|class|ref", or in a
// sentence "value, class or ref".
std::string ChoosingWords(const CommandPattern& pattern, bool sentence = false) {
    // Reads the first word of each form, so a pattern of several forms has to open each with the
    // word that chooses it. The callers here ask HasForms first; for a pattern of one form the
    // result would be just that form's first word, and a form without words has none to read.
    std::string words;
    const size_t count = pattern.FormCount();
    for (size_t f = 0; f < count; ++f) {
        // Without sentence the bar joins all the words, as in a usage: "take|test|release". With
        // it the last gets " or " and those between a comma: "take, test or release".
        const char* separator = f == 0 ? "" : !sentence ? "|" : f + 1 < count ? ", " : " or ";
        words += separator + WordText(pattern.FormAt(f).words[0]);
    }
    return words;
}

}  // namespace

// Gives out the table itself, not a copy, so the entry addresses seen through it are the same ones
// FindCommand returns.
const std::vector<CommandSpec>& CommandTable() { return kTable; }

// A search from the front, with the exact name and letter case. Were a name entered twice, the
// first entry would answer and the second could not be reached through here. The pointer leads
// into the table, so the caller must not free it.
const CommandSpec* FindCommand(const std::string& name) {
    for (const CommandSpec& command : kTable) {
        // name is a std::string, so this compares characters; two plain char pointers would be
        // compared by address.
        if (name == command.name) return &command;
    }
    return nullptr;
}

// Two shapes come out of here. A command of several forms is cut short to its choosing words and
// "...", as in "ref take|test|release ...", since the forms differ in what follows; FormUsages
// spells those out. Other commands show their whole pattern, as in "get INSTANCE [LABEL.MEMBER]".
std::string UsageOf(const CommandSpec& command) {
    const CommandPattern& pattern = command.arguments;
    if (pattern.HasForms())
        return std::string(command.name) + " " + ChoosingWords(pattern) + " ...";
    const char* text = pattern.FormAt(0).text;
    // An empty pattern gives the bare name: joining it the usual way would leave a blank at the
    // end, "quit " for "quit", which would then show inside the backquotes of the reference's
    // heading.
    return *text != '\0' ? std::string(command.name) + " " + text : std::string(command.name);
}

// For one form this is the same text as UsageOf, so the list is never empty. "ref" gives three
// entries, beginning with "ref take INSTANCE"; each form's text already holds its choosing word,
// and only the command's name is put before it.
std::vector<std::string> FormUsages(const CommandSpec& command) {
    if (!command.arguments.HasForms()) return {UsageOf(command)};
    std::vector<std::string> usages;
    for (size_t f = 0; f < command.arguments.FormCount(); ++f) {
        usages.push_back(std::string(command.name) + " " + command.arguments.FormAt(f).text);
    }
    return usages;
}

// Works in three steps, each relying on the one before: choose the form by the first word, check
// the number of words, then check the words the pattern spells out itself. error is written just
// before each null return and left alone on success, so the pointer, not the text, tells the
// outcome. Whether an instance or a class of the given name exists is not looked at here.
const CommandPattern::Form* MatchForm(const CommandSpec& command, const Words& args,
                                      std::string& error) {
    const CommandPattern& pattern = command.arguments;
    const CommandPattern::Form* form = &pattern.FormAt(0);
    std::string usage = UsageOf(command);
    if (pattern.HasForms()) {
        // Form 0 was a starting value for commands of one form. Here it is dropped, so that a
        // first word matching no form leaves null behind and is refused, instead of being measured
        // against form 0.
        form = nullptr;
        // The test for empty args stands in the loop condition because the body reads args[0].
        // With nothing typed no round runs and form stays null, which leads to the same refusal as
        // an unknown word.
        for (size_t f = 0; f < pattern.FormCount() && !args.empty(); ++f) {
            // The loop goes on after a hit, so the choosing words of one command have to differ:
            // of two forms opening with the same word, the later would be taken and the earlier
            // never reached.
            if (args[0] == WordText(pattern.FormAt(f).words[0])) form = &pattern.FormAt(f);
        }
        if (form == nullptr) {
            // "ref" alone gives "ref takes take, test or release (help ref says more)". "ref drop
            // crate-9" gives the same with ", not" and the quoted drop before the bracket; the
            // part is left out for empty args because there is no word to quote.
            error = std::string(command.name) + " takes " + ChoosingWords(pattern, true) +
                    (args.empty() ? std::string() : ", not " + Quoted(args[0])) + " (help " +
                    command.name + " says more)";
            return nullptr;
        }
        // From here on the messages speak of the chosen form alone: a wrong count after "ref test"
        // shows "ref test INSTANCE REF" instead of the list of choosing words.
        usage = std::string(command.name) + " " + form->text;
    }
    // args still holds the choosing word, and so does the form's count: "ref take crate-9" has two
    // words against the two of "take INSTANCE". The upper bound also guards the loop below, which
    // uses the position in args as an index into form->words.
    if (args.size() < form->required || args.size() > form->count) {
        error = "usage: " + usage + " (help " + command.name + " says more)";
        return nullptr;
    }
    // The pattern's own words where they stand: every word when none is left out, else those
    // before the first that may be.
    const std::string who = pattern.HasForms()
                                ? usage.substr(0, usage.find(' ', usage.find(' ') + 1))
                                : std::string(command.name);
    // Pairs argument w with pattern word w. That pairing holds just as long as no optional word
    // before w has been left out, which is what the first test in the loop watches for.
    for (size_t w = 0; w < args.size(); ++w) {
        const CommandPattern::Word& word = form->words[w];
        // With fewer words than the pattern holds, it is unknown which optional word is absent, so
        // checking ends at the first one. For "describe Crate" the pattern is "[class|interface]
        // ITEM": one word against two, so the loop stops at once. Without this, Crate would be
        // held against class|interface and refused. "describe class Crate" fills both places and
        // has its first word checked.
        if (args.size() < form->count && word.optional) break;
        // Words that stand for a value, such as INSTANCE or COUNT, pass with whatever was typed;
        // their range and meaning are left to the code that uses them. A form's choosing word is
        // compared a second time here and passes, having matched already.
        if (word.kind != ArgumentKind::Literal || IsOneOf(args[w], word)) continue;
        // who is the command's name, with the choosing word added for a form: the usage cut at its
        // second blank, "expect ref" from "expect ref INSTANCE REF valid|invalid". So "expect ref
        // crate-9 0 maybe" passes three words, fails at the fourth and says "expect ref takes
        // valid or invalid, not" with maybe quoted.
        error = who + " takes " + Alternatives(word) + ", not " + Quoted(args[w]);
        return nullptr;
    }
    return form;
}

// Answers for an unfinished line, where MatchForm judges a finished one. The typed words are
// counted, and the first also picks the form; the others are not compared with the pattern, so a
// wrong earlier word does not empty the result. The pointers lead into the command's own pattern,
// so nothing is copied and the command has to outlive them.
std::vector<const CommandPattern::Word*> WordsAt(const CommandSpec& command, const Words& args) {
    const CommandPattern& pattern = command.arguments;
    // Places count from 0, so the number of words already typed is also the place of the next one.
    const size_t at = args.size();
    std::vector<const CommandPattern::Word*> words;
    for (size_t f = 0; f < pattern.FormCount(); ++f) {
        const CommandPattern::Form& form = pattern.FormAt(f);
        // With nothing typed each form stays in, and the result holds their choosing words: take,
        // test and release for "ref". Once a first word is there, just the form it names counts;
        // an unknown one leaves the result empty. at > 0 has to be tested before args[0] is read.
        if (pattern.HasForms() && at > 0 && args[0] != WordText(form.words[0])) continue;
        // Word w can stand at place `at` when the words before it, less those left out, fill
        // the places before.
        size_t requiredBefore = 0;
        // The loop covers the whole form and does not stop at the first fit, because optional
        // words can let several pattern words stand at one place.
        for (size_t w = 0; w < form.count; ++w) {
            // The w words before this one can fill from requiredBefore places (all optional ones
            // left out) to w places (none left out), and at has to lie in that range. For
            // "[class|interface] ITEM" at place 0, both words fit: 0 <= 0 <= 0 and 0 <= 0 <= 1. At
            // place 1 just ITEM does, since 1 <= 0 fails for the first.
            if (requiredBefore <= at && at <= w) words.push_back(&form.words[w]);
            // Counted after the test, since a word is not among those before itself. In "COUNT
            // [MILLISECONDS]" at place 0, COUNT is tested with 0 and fits; the count then becomes
            // 1, which keeps MILLISECONDS out until COUNT has been typed. Counting first would
            // shut COUNT out of its own place.
            if (!form.words[w].optional) ++requiredBefore;
        }
    }
    // Empty when the line can take no further word, as for "quit" or after "load class Table":
    // place 2 lies beyond both words of that pattern. The order is that of the forms, then of the
    // words within each.
    return words;
}

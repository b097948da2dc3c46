// QueryCommands.cpp - The query family of commands: describe, private, messages and expect.
#include <cctype>

#include "CommandHandlers.h"
#include "CommandText.h"
#include "GuidText.h"
#include "HostCommands.h"
#include "HostSession.h"
#include "SampleObjectModel.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

// "group 2 Geometry, <app>/Include/Geometry.CGR"
std::string DefinedIn(HostCommands& host, Zem_Channel* channel) {
    HostSession& session = host.Session();
    Zem_ChannelGroup* group = channel != nullptr ? channel->GetChannelGroup() : nullptr;
    // Covers both a null channel and a channel that belongs to no group, so callers need not test
    // for either.
    if (group == nullptr) return "no group";
    return host.GroupLabel(session.Engine().FindChannelGroupIndex(group)) + ", " +
           session.Shorten(NameOr(group->GetFileName(), "(no file)"));
}

std::string KindOf(const MemberDeclaration& declaration) {
    return std::string(MemberKindName(declaration.kind)) +
           (declaration.isPrivate ? ", private" : "");
}

// Writes one heading line and then a row for each member of each position. The default comes from
// the interface's declaration and the class value from the class itself, so both can be compared
// in one row.
void DescribeClass(HostCommands& host, ClassChannel* item) {
    std::ostream& out = host.Out();
    out << "class " << ClassName(item) << ": slot " << item->GetClassSlot() << ", "
        << FormatDefText(AsInterfaceDef(item->GetDef())) << ", defined in " << DefinedIn(host, item)
        << ", " << Counted(item->GetClassInterfaceCount(), "position") << "\n";
    Rows rows{{"position", "interface", "member", "kind", "default", "class value"}};
    for (int p = 0; p < item->GetClassInterfaceCount(); ++p) {
        InterfaceChannel* at = item->GetPositionInterface(p);
        // A removed position still gets a row, so the table shows the gap between its neighbours.
        // The rest of the loop body would follow the null pointer.
        if (at == nullptr) {
            rows.push_back({item->GetPositionLabel(p), "(removed)", "", "", "", ""});
            continue;
        }
        // The member loop below makes no pass for an interface without members, so this short row
        // is what keeps its position in the table.
        if (at->GetMemberCount() == 0) rows.push_back({item->GetPositionLabel(p), ItemName(at)});
        for (int m = 0; m < at->GetMemberCount(); ++m) {
            const MemberDeclaration* declaration = at->GetDeclaration(m);
            // The class need not set a value for the member; the last column shows "-" when there
            // is none or it is unassigned.
            const MemberValue* own = item->GetClassValue(p, m);
            // The text names a position once; programs get it on every row.
            const bool named = m == 0 || host.Format() != OutputFormat::Text;
            rows.push_back({named ? item->GetPositionLabel(p) : "", named ? ItemName(at) : "",
                            declaration->name, KindOf(*declaration),
                            ValueText(declaration->defaultValue),
                            own != nullptr && own->IsAssigned() ? ValueText(*own) : "-"});
        }
    }
    host.WriteTable(rows);
}

// The index column gives the number that the private command accepts in place of a member's name.
void DescribeInterface(HostCommands& host, InterfaceChannel* item) {
    std::ostream& out = host.Out();
    out << "interface " << ItemName(item) << ": slot " << item->GetInterfaceID() << ", "
        << FormatDefText(item->GetDef()) << ", defined in " << DefinedIn(host, item) << ", "
        << Counted(item->GetMemberCount(), "member") << "\n";
    Rows rows{{"member", "index", "kind", "default"}};
    for (int m = 0; m < item->GetMemberCount(); ++m) {
        const MemberDeclaration* declaration = item->GetDeclaration(m);
        rows.push_back({declaration->name, std::to_string(m), KindOf(*declaration),
                        ValueText(declaration->defaultValue)});
    }
    host.WriteTable(rows, "  (no members)");
}

// Compares texts, not numbers: the value held and the value wanted both go through ValueText, so
// two spellings that it writes alike count as equal.
bool ExpectValue(HostCommands& host, const Words& args, std::string& error) {
    InstanceAt at;
    MemberAt member;
    if (!host.FindInstance(args[1], at, error) ||
        !host.LocateMember(at.instance, args[2], member, error)) {
        return false;
    }
    // Null means the member has no value. The check then fails whatever was expected, and the
    // Number kind chosen below merely lets the wanted text be formatted for the error.
    const MemberValue* value = host.ValueOf(at.instance, member);
    const std::string got = value != nullptr ? ValueText(*value) : "no value";
    // The expected value read as the member reads it, so 2.50 expects 2.5.
    MemberValue wanted(value != nullptr ? value->GetKind() : MemberKind::Number);
    std::string reason;
    // Text that the member's kind cannot read is shown through TypedText, so the error can still
    // name what was expected.
    const std::string shown =
        wanted.SetFromText(args[3], &reason) ? ValueText(wanted) : TypedText(args[3]);
    if (value != nullptr && shown == got) {
        host.Out() << "as expected: " << at.name << " " << args[2] << " = " << got << "\n";
        return true;
    }
    error = "expected " + at.name + " " + args[2] + " = " + shown + ", got " + got;
    return false;
}

// The class is compared by definition and not by the name typed, so letter case in the argument
// does not matter once ResolveItem has found it. An instance without a class fails with "got no
// class".
bool ExpectClass(HostCommands& host, const Words& args, std::string& error) {
    InstanceAt at;
    InterfaceDef def{};
    if (!host.FindInstance(args[1], at, error) ||
        !host.ResolveItem(DefinitionKind::Class, args[2], def, error)) {
        return false;
    }
    ClassChannel* owner = at.instance->GetClass();
    const std::string got = owner != nullptr ? "a " + ClassName(owner) : std::string("no class");
    if (owner != nullptr && SameDef(AsInterfaceDef(owner->GetDef()), def)) {
        host.Out() << "as expected: " << at.name << " is " << got << "\n";
        return true;
    }
    error = "expected " + at.name + " to be a " + args[2] + ", got " + got;
    return false;
}

bool ExpectReference(HostCommands& host, const Words& args, std::string& error) {
    int id = -1;
    std::string name;
    long reference = -1;
    // The lower limit rules out negative references, and the upper one makes the cast to int below
    // keep the value.
    if (!host.FindInstanceID(args[1], true, id, name, error) ||
        !ParseNumber(args[2], 0, INT32_MAX, "a reference", reference, error)) {
        return false;
    }
    const bool valid =
        host.Session().Registry()->GetIfReferenceIsValid(id, static_cast<int>(reference));
    const std::string got = valid ? "valid" : "invalid";
    // The name may be empty even though an ID was found; the answer then says, for example,
    // "reference 3 to ID 7".
    const std::string what =
        "reference " + args[2] + " to " + (name.empty() ? "ID " + std::to_string(id) : name);
    // The expected word is compared with the result as text, so it must be exactly "valid" or
    // "invalid". Expecting "invalid" succeeds when the registry rejects the reference.
    if (got == args[3]) {
        host.Out() << "as expected: " << what << " " << got << "\n";
        return true;
    }
    error = "expected " + what + " " + args[3] + ", got " + got;
    return false;
}

// Passes on the first message that contains the text, letter case included, and shows that
// message. An empty text matches any message, but the check still fails when there are none.
bool ExpectMessage(HostCommands& host, const Words& args, std::string& error) {
    const std::vector<std::string> messages = host.Session().AllMessages();
    for (const std::string& message : messages) {
        if (message.find(args[1]) != std::string::npos) {
            host.Out() << "as expected: sink " << message << "\n";
            return true;
        }
    }
    error = "expected a message holding " + TypedText(args[1]) + ", got " +
            (messages.empty() ? std::string("none")
                              : Counted(static_cast<long>(messages.size()), "other message") +
                                    " (messages lists them)");
    return false;
}

bool ExpectFeedback(HostCommands& host, const Words& args, std::string& error) {
    ChannelAt at;
    if (!host.FindChannel(args[1], at, error)) return false;
    std::string text;
    const bool written = WrittenFeedback(at.channel, text);
    const std::string label = host.ChannelLabel(at.group, at.index);
    // Feedback that was never written fails even for an empty expected text, which would otherwise
    // be found in any string.
    if (written && text.find(args[2]) != std::string::npos) {
        host.Out() << "as expected: " << label << " feedback " << TypedText(text) << "\n";
        return true;
    }
    error = "expected the feedback of " + label + " to hold " + TypedText(args[2]) + ", got " +
            (written ? TypedText(text) : std::string("none written"));
    return false;
}

}  // namespace

namespace commands {

// Looks the name up as a class and as an interface, each with its own error text, so that a failed
// attempt cannot overwrite the reason of the other. Only when one of them resolves is the item
// fetched and described.
bool Describe(HostCommands& host, const Words& args, std::string& error) {
    // Two words mean the kind comes first, as in "class Geometry"; with one word, args.back() is
    // the name and both kinds are tried.
    const bool kindGiven = args.size() == 2;
    const std::string& name = args.back();
    InterfaceDef classDef{};
    InterfaceDef interfaceDef{};
    std::string classError;
    std::string interfaceError;
    const bool isClass = (!kindGiven || args[0] == "class") &&
                         host.ResolveItem(DefinitionKind::Class, name, classDef, classError);
    const bool isInterface =
        (!kindGiven || args[0] == "interface") &&
        host.ResolveItem(DefinitionKind::Interface, name, interfaceDef, interfaceError);
    // This can happen only when no kind was given, since a given kind leaves one of the two
    // lookups out. The error spells out the two commands that settle it.
    if (isClass && isInterface) {
        error = Quoted(name) + " names a class and an interface (describe class " + name +
                " or describe interface " + name + ")";
        return false;
    }
    Oru_InterfaceUnique* registry = host.Session().Registry();
    if (isClass) {
        // Unlike the private command, which wants its interface loaded already, this call may load
        // the class, so a null result is reported as a failure to load.
        auto* item =
            dynamic_cast<ClassChannel*>(registry->GetOrInitInterfaceComb(AsClassDef(classDef)));
        if (item == nullptr) {
            error = "class " + FormatDefText(classDef) + " could not be loaded";
            return false;
        }
        DescribeClass(host, item);
        return true;
    }
    if (isInterface) {
        auto* item = dynamic_cast<InterfaceChannel*>(registry->GetOrInitInterface(interfaceDef));
        if (item == nullptr) {
            error = "interface " + FormatDefText(interfaceDef) + " could not be loaded";
            return false;
        }
        DescribeInterface(host, item);
        return true;
    }
    // Neither: the class's reason, unless only an interface was asked for.
    error = kindGiven && args[0] == "interface" ? interfaceError : classError;
    // Here both lookups failed. If the class lookup only says that the name is an interface, the
    // interface lookup's reason explains more. The test relies on the wording of that message, so
    // the phrase must be kept in step with it.
    if (!kindGiven && error.find(" is an interface") != std::string::npos) error = interfaceError;
    return false;
}

bool Private(HostCommands& host, const Words& args, std::string& error) {
    Zem_ChannelGroup* group = nullptr;
    int slot = -1;
    if (!host.FindGroup(args[0], group, slot, error)) return false;
    InterfaceDef def{};
    if (!host.ResolveItem(DefinitionKind::Interface, args[1], def, error)) return false;
    HostSession& session = host.Session();
    Oru_InterfaceUnique* registry = session.Registry();
    // Finds an interface only if it is loaded already; asking for a privacy check does not load
    // one.
    auto* item = dynamic_cast<InterfaceChannel*>(registry->GetInterface(def));
    if (item == nullptr) {
        error = "interface " + args[1] + " is not loaded (load interface " + args[1] + " first)";
        return false;
    }
    // A name is tried before a number, so a member whose name begins with a digit can still be
    // reached by name. With three members, "1" picks the second one, while "3" is out of range and
    // ends with ParseNumber's reason. "-1" does not begin with a digit and is reported as an
    // unknown member.
    int member = item->FindMember(args[2]);
    // The cast is needed because isdigit is undefined for negative values, which a plain char can
    // hold for bytes beyond ASCII.
    if (member < 0 && !args[2].empty() && std::isdigit(static_cast<unsigned char>(args[2][0]))) {
        long index = -1;
        if (!ParseNumber(args[2], 0, item->GetMemberCount() - 1, "a member index", index, error)) {
            return false;
        }
        member = static_cast<int>(index);
    }
    if (member < 0) {
        error = ItemName(item) + " has no member " + Quoted(args[2]);
        return false;
    }
    const MemberDeclaration* declaration = item->GetDeclaration(member);
    // Asks on behalf of the group named in the first word, not the interface's own group; the
    // answer names that owner as well when the member is private.
    const bool allowed = registry->CheckPrivateState(group, item->GetDef(), member);
    const int owner = session.Engine().FindChannelGroupIndex(item->GetChannelGroup());
    host.Out() << ItemName(item) << "." << declaration->name << " ("
               << (declaration->isPrivate ? "private" : "public") << ", member " << member
               << ") asked from " << host.GroupLabel(slot) << ": "
               << (allowed ? "allowed" : "refused")
               << (declaration->isPrivate
                       ? "; " + ItemName(item) + " belongs to " + host.GroupLabel(owner)
                       : "")
               << "\n";
    return true;
}

bool Messages(HostCommands& host, const Words&, std::string&) {
    Rows rows{{"sink", "message"}};
    for (const std::string& message : host.Session().AllMessages()) {
        // Each message carries its sink in the first character and its text from the fourth on, so
        // "A: ready" becomes "A" and "ready". A message shorter than three characters would make
        // substr throw.
        rows.push_back({message.substr(0, 1), message.substr(3)});
    }
    host.WriteTable(rows, "the sinks received no messages");
    return true;
}

// Hands all the words on unchanged, so in each check args[0] is still the form's name and its own
// words begin at args[1]. A new form needs a row here as well as one in the command table.
bool Expect(HostCommands& host, const Words& args, std::string& error) {
    // The command table has chosen the form by its first word and checked its words.
    const struct {
        const char* what;
        bool (*check)(HostCommands&, const Words&, std::string&);
    } checks[] = {
        {"value", &ExpectValue},     {"class", &ExpectClass},       {"ref", &ExpectReference},
        {"message", &ExpectMessage}, {"feedback", &ExpectFeedback},
    };
    for (const auto& check : checks) {
        if (args[0] == check.what) return check.check(host, args, error);
    }
    // Reached only when the first word has no row in checks.
    error = "expect has no check " + Quoted(args[0]);
    return false;
}

}  // namespace commands

// DiffRules.cpp - Two declarations of one group compared: interfaces and classes matched by item
// GUID (then by name, for a changed GUID), members by name within an interface, interface
// positions by label within a class. Identity is by GUID and position, so what moves breaks.
#include "DiffRules.h"

#include <cstdlib>
#include <map>
#include <set>

#include "GuidText.h"

namespace {

// Defaults and class values go through this before they enter a message, so an empty one shows as
// '' instead of leaving a hole in the sentence.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The largest std::size_t, which no index into a vector can reach, so it can share newIndexOf with
// real positions. Compare against it before using an entry as an index.
constexpr std::size_t kGone = static_cast<std::size_t>(-1);

// How an ordered list whose entries callers hold by position (members, interface positions)
// changed, its entries matched by name.
struct OrderedMatch {
    // An entry renamed in place keeps kGone here as well, because its old name is not found.
    // Readers therefore have to test renamedInPlace first, or a rename would be reported as a
    // removal.
    std::vector<std::size_t> newIndexOf;  // per old entry: its new position, or kGone
    std::vector<bool> renamedInPlace;     // per old entry: gone by name, renamed at its place
    // Starts out all true; matching clears the flag for each new entry it accounts for, and what
    // stays true is reported as appended or inserted.
    std::vector<bool> isNew;              // per new entry: neither matched nor a renaming
};

// An old entry whose name is gone counts as renamed when the new entry at its place has a name
// the old list does not have and sameInPlace holds for the two.
template <typename T, typename Name, typename SameInPlace>
OrderedMatch MatchOrdered(const std::vector<T>& was, const std::vector<T>& is, Name name,
                          SameInPlace sameInPlace) {
    // Both maps are filled with emplace, so a repeated name keeps its first position. oldAt is
    // asked only whether a name existed; newAt also supplies the new position.
    std::map<std::string, std::size_t> oldAt;
    std::map<std::string, std::size_t> newAt;
    for (std::size_t i = 0; i < was.size(); ++i) oldAt.emplace(name(was[i]), i);
    for (std::size_t j = 0; j < is.size(); ++j) newAt.emplace(name(is[j]), j);
    OrderedMatch match{std::vector<std::size_t>(was.size(), kGone),
                       std::vector<bool>(was.size(), false), std::vector<bool>(is.size(), true)};
    // From [A, B, C] to [A, X, C], B is gone and X is unknown to the old list, so B counts as
    // renamed if sameInPlace agrees. From [A, B] to [B], A is gone too, but the entry now at
    // position 0 is B, which the old list has, so A stays kGone and B maps from 1 to 0.
    for (std::size_t i = 0; i < was.size(); ++i) {
        const auto found = newAt.find(name(was[i]));
        if (found != newAt.end()) {
            match.newIndexOf[i] = found->second;
            match.isNew[found->second] = false;
        } else if (i < is.size() && oldAt.count(name(is[i])) == 0 && sameInPlace(was[i], is[i])) {
            match.renamedInPlace[i] = true;
            match.isNew[i] = false;
        }
    }
    return match;
}

// One comparison in progress. It holds references only, so the two declarations, both paths and
// the result vector must outlive it. DiffGroups fills it by brace initialisation, which makes the
// order of these fields significant.
struct Differ {
    const GroupDeclared& before;
    const std::string& oldFile;
    const GroupDeclared& after;
    const std::string& newFile;
    std::vector<Change>& changes;

    // The inNew flag picks the path that the line number belongs to, so the two must come from the
    // same side. Only a removed interface or class passes false; a removed member or position is
    // shown at its parent's line in the new file.
    void Add(ChangeClass changeClass, const std::string& kind, const std::string& identity,
             bool inNew, int line, const std::string& subject, const std::string& message) {
        AddChange(changes, changeClass, kind, identity, inNew ? newFile : oldFile, line, subject,
                  message);
    }

    // Built from the old group and item GUIDs, even when either has changed, because this is the
    // identity that existing callers hold and that an allowance has to name.
    std::string OldIdentity(const ChannelDeclared& channel) const {
        return IdentityText(before.groupGuid, channel.itemGuid);
    }
    std::string Subject(const ChannelDeclared& channel) const {
        return channel.name + " (" + OldIdentity(channel) + ")";
    }

    // Works from the group inwards: changes to the group itself, then interfaces and classes with
    // their contents, then the remaining channels. A changed group GUID does not end the run, and
    // since items are paired by item GUID alone, it does not turn each of them into a removal and
    // an addition.
    void Run() {
        const std::string group = FormatGuidText(before.groupGuid);
        const std::string groupSubject = "group " + group;
        if (!GuidEquals(before.groupGuid, after.groupGuid)) {
            Add(ChangeClass::Breaking, "group-guid-changed", group, true, after.guidLine,
                groupSubject,
                "group GUID changed to " + FormatGuidText(after.groupGuid) + "; every identity " +
                    group + "/{...} that callers hold names nothing");
        }
        // Checked in one direction only: a file that gains a trailer produces no change.
        if (before.hasTrailer && !after.hasTrailer) {
            Add(ChangeClass::Breaking, "trailer-removed", group, true, after.guidLine, groupSubject,
                "the file no longer carries its definition trailer; the module's scan no longer "
                "finds it");
        }
        // Interfaces and classes are handled here and the other kinds in the next call; the old
        // channels are split between the two by ChannelKind::Other, so none is compared twice.
        DiffItems();
        DiffOtherChannels();
    }

    // Interfaces and classes: by item GUID, then by kind and name for a GUID that changed.
    void DiffItems() {
        // Item GUIDs already in use in the old file, kept as formatted text so that they can be
        // set keys. The match by name consults them to leave alone a channel that belongs to
        // another old item.
        std::set<std::string> oldGuids;
        for (const ChannelDeclared& channel : before.channels) {
            if (channel.kind != ChannelKind::Other)
                oldGuids.insert(FormatGuidText(channel.itemGuid));
        }
        // Marks new channels that already have an old partner. It keeps one from being paired
        // twice, and what is still unmarked at the end is reported as added.
        std::vector<bool> matched(after.channels.size(), false);
        for (const ChannelDeclared& old : before.channels) {
            if (old.kind == ChannelKind::Other) continue;
            std::size_t found = after.channels.size();
            for (std::size_t j = 0; j < after.channels.size(); ++j) {
                const ChannelDeclared& now = after.channels[j];
                // Kind is left out of this match on purpose of the next check: an interface that
                // became a class under the same GUID is found here and reported as a type change,
                // not as a removal plus an addition.
                if (!matched[j] && now.kind != ChannelKind::Other &&
                    GuidEquals(now.itemGuid, old.itemGuid)) {
                    found = j;
                    break;
                }
            }
            if (found < after.channels.size()) {
                matched[found] = true;
                const ChannelDeclared& now = after.channels[found];
                // The comparison stops after this change, since an interface is compared by
                // members and a class by positions and values. The channel is already marked as
                // matched, so it does not show up again as added.
                if (now.kind != old.kind) {
                    Add(ChangeClass::Breaking, "channel-type-changed", OldIdentity(old), true,
                        now.line, Subject(old),
                        std::string("channel type changed from ") + old.type + " to " + now.type +
                            "; callers that ask for the " + KindWord(old.kind) +
                            " of this identity find none");
                    continue;
                }
                DiffItem(old, now);
                continue;
            }
            // The same kind and name under a GUID the old file does not have: a changed GUID.
            for (std::size_t j = 0; j < after.channels.size(); ++j) {
                const ChannelDeclared& now = after.channels[j];
                // Suppose the old file has {G1} Foo and {G2} Bar, and the new one only {G2} Foo.
                // Foo is not taken as {G1} with a new GUID, because {G2} is in oldGuids: {G1} is
                // reported removed and {G2} as renamed from Bar to Foo. Unnamed channels are
                // excluded, as two empty names would otherwise match.
                if (!matched[j] && now.kind == old.kind && !old.name.empty() &&
                    now.name == old.name && oldGuids.count(FormatGuidText(now.itemGuid)) == 0) {
                    found = j;
                    break;
                }
            }
            if (found < after.channels.size()) {
                matched[found] = true;
                const ChannelDeclared& now = after.channels[found];
                Add(ChangeClass::Breaking, std::string(KindWord(old.kind)) + "-guid-changed",
                    OldIdentity(old), true, now.line, Subject(old),
                    "item GUID changed to " + FormatGuidText(now.itemGuid) +
                        "; callers that hold " + OldIdentity(old) + " find nothing");
                // The contents are still compared, so breaks inside the item are listed beside the
                // changed GUID. The names are equal on this path, so no rename note is added.
                DiffItem(old, now);
                continue;
            }
            // Nothing in the new file stands for this item, so the change points at its line in
            // the old file.
            Add(ChangeClass::Breaking, std::string(KindWord(old.kind)) + "-removed",
                OldIdentity(old), false, old.line, Subject(old),
                std::string(KindWord(old.kind)) +
                    " removed; callers that hold its identity find "
                    "nothing");
        }
        for (std::size_t j = 0; j < after.channels.size(); ++j) {
            const ChannelDeclared& now = after.channels[j];
            if (matched[j] || now.kind == ChannelKind::Other) continue;
            // An added item has no old identity, so this one uses the new group GUID, unlike
            // changes to existing items.
            const std::string identity = IdentityText(after.groupGuid, now.itemGuid);
            Add(ChangeClass::Compatible, std::string(KindWord(now.kind)) + "-added", identity, true,
                now.line, now.name + " (" + identity + ")",
                std::string("new ") + KindWord(now.kind));
        }
    }

    // Expects two channels of the same kind, which both call sites ensure, and so looks only at
    // old.kind. A new name is just a note because the GUID that callers hold still leads here.
    void DiffItem(const ChannelDeclared& old, const ChannelDeclared& now) {
        if (old.name != now.name) {
            Add(ChangeClass::Note, std::string(KindWord(old.kind)) + "-renamed", OldIdentity(old),
                true, now.line, Subject(old),
                "renamed " + now.name + " under the same GUID; scripts that name " + old.name +
                    " find nothing");
        }
        if (old.kind == ChannelKind::Interface) DiffMembers(old, now);
        if (old.kind == ChannelKind::Class) {
            DiffPositions(old, now);
            DiffValues(old, now);
        }
    }

    // A number's default is 0 when left out, and 1 and 1.0 are one value.
    static bool SameDefault(const MemberDeclared& a, const MemberDeclared& b) {
        // Kinds other than number are compared as text, so there 1 and 1.0 would differ.
        if (a.kind != "number" || b.kind != "number") return a.defaultValue == b.defaultValue;
        auto number = [](const std::string& text, double& value) {
            if (text.empty()) {
                value = 0;
                return true;
            }
            char* end = nullptr;
            value = std::strtod(text.c_str(), &end);
            // strtod leaves end at the first character it could not use, so the text counts as a
            // number only if that is the terminator. For "5x" it stops at the x, and the two
            // defaults are then compared as text.
            return end != nullptr && *end == '\0';
        };
        double x = 0;
        double y = 0;
        if (!number(a.defaultValue, x) || !number(b.defaultValue, y)) {
            return a.defaultValue == b.defaultValue;
        }
        return x == y;
    }

    // What a caller holding a position now reaches.
    template <typename T, typename Name>
    static std::string NowAt(const std::vector<T>& list, std::size_t position, Name name) {
        return position < list.size() ? name(list[position])
                                      : "nothing (there are " + std::to_string(list.size()) + ")";
    }

    // Walks the old members first, for what callers lose or find changed, then the new ones that
    // matching left over. Removing A from [A, B, C] gives three breaking changes: A removed, B
    // moved from 1 to 0 and C moved from 2 to 1, since each of those positions now reads something
    // else.
    void DiffMembers(const ChannelDeclared& old, const ChannelDeclared& now) {
        const auto& was = old.members;
        const auto& is = now.members;
        auto nameOf = [](const MemberDeclared& m) { return m.name; };
        // Same place, kind and access under a new name: only scripts notice.
        const OrderedMatch match =
            MatchOrdered(was, is, nameOf, [](const MemberDeclared& a, const MemberDeclared& b) {
                return a.kind == b.kind && a.isPrivate == b.isPrivate;
            });
        const std::string subject = Subject(old);
        for (std::size_t i = 0; i < was.size(); ++i) {
            const MemberDeclared& m = was[i];
            const std::string identity = OldIdentity(old) + "." + m.name;
            const std::string at = std::to_string(i);
            // Has to come before the kGone test, which a renamed member would also pass.
            if (match.renamedInPlace[i]) {
                Add(ChangeClass::Note, "member-renamed", identity, true, is[i].line, subject,
                    "member " + m.name + " renamed " + is[i].name + " at position " + at +
                        "; scripts that name " + m.name + " find nothing");
                continue;
            }
            if (match.newIndexOf[i] == kGone) {
                // The member has no line of its own in the new file, so the line of its interface
                // is given.
                Add(ChangeClass::Breaking, "member-removed", identity, true, now.line, subject,
                    "member " + m.name + " removed from position " + at +
                        "; callers that hold position " + at + " now read " + NowAt(is, i, nameOf));
                continue;
            }
            const std::size_t j = match.newIndexOf[i];
            const MemberDeclared& n = is[j];
            // A move does not end the checks: the same member can also have changed kind, access
            // or default, and each is added as its own change.
            if (j != i) {
                Add(ChangeClass::Breaking, "member-moved", identity, true, n.line, subject,
                    "member " + m.name + " moved from position " + at + " to " + std::to_string(j) +
                        "; callers that hold position " + at + " now read " + NowAt(is, i, nameOf));
            }
            if (n.kind != m.kind) {
                Add(ChangeClass::Breaking, "member-kind-changed", identity, true, n.line, subject,
                    "member " + m.name + " changed from " + m.kind + " to " + n.kind +
                        "; callers read a value of another kind");
            }
            // Breaking in both directions; only the wording depends on which way the access
            // changed.
            if (n.isPrivate != m.isPrivate) {
                Add(ChangeClass::Breaking, "member-private-changed", identity, true, n.line,
                    subject,
                    "member " + m.name +
                        (n.isPrivate ? " is now private; channels of other groups are refused it"
                                     : " is no longer private; channels of other groups reach it"));
            }
            // Defaults are compared only within one kind, as a changed kind has already been
            // reported as breaking.
            if (n.kind == m.kind && !SameDefault(m, n)) {
                Add(ChangeClass::Note, "member-default-changed", identity, true, n.line, subject,
                    "default of member " + m.name + " changed from " + Quoted(m.defaultValue) +
                        " to " + Quoted(n.defaultValue));
            }
        }
        for (std::size_t j = 0; j < is.size(); ++j) {
            if (!match.isNew[j]) continue;
            const std::string identity = OldIdentity(old) + "." + is[j].name;
            const std::string at = std::to_string(j);
            // Appended means beyond the end of the old list, where no caller held a position. From
            // [A, B] to [A, B, C], C is at 2 and compatible; to [A, C, B], C is at 1 and breaking,
            // and B is reported as moved as well.
            if (j >= was.size()) {
                Add(ChangeClass::Compatible, "member-appended", identity, true, is[j].line, subject,
                    "member " + is[j].name + " appended at position " + at);
            } else {
                Add(ChangeClass::Breaking, "member-inserted", identity, true, is[j].line, subject,
                    "member " + is[j].name + " inserted at position " + at +
                        " (not appended); callers that hold position " + at + " now read " +
                        is[j].name);
            }
        }
    }

    // The same scheme as DiffMembers, with labels as names and an interface's GUID pair in place
    // of kind and access.
    void DiffPositions(const ChannelDeclared& old, const ChannelDeclared& now) {
        const auto& was = old.positions;
        const auto& is = now.positions;
        auto labelOf = [](const PositionDeclared& p) { return p.label; };
        // Both GUIDs must agree, because an item GUID identifies an interface only within its
        // group.
        auto same = [](const InterfaceDef& a, const InterfaceDef& b) {
            return GuidEquals(a.groupGuid, b.groupGuid) && GuidEquals(a.itemGuid, b.itemGuid);
        };
        auto text = [](const InterfaceDef& d) { return IdentityText(d.groupGuid, d.itemGuid); };
        // The same interface at the same place under a new label: only scripts notice.
        const OrderedMatch match = MatchOrdered(
            was, is, labelOf, [&](const PositionDeclared& a, const PositionDeclared& b) {
                // When label and interface change together at one place, this fails and no rename
                // is assumed. The old label is then reported as removed and the new one as
                // inserted.
                return same(a.interface, b.interface);
            });
        const std::string subject = Subject(old);
        for (std::size_t i = 0; i < was.size(); ++i) {
            const PositionDeclared& p = was[i];
            const std::string identity = OldIdentity(old) + "." + p.label;
            const std::string at = std::to_string(i);
            if (match.renamedInPlace[i]) {
                Add(ChangeClass::Note, "class-interface-renamed", identity, true, is[i].line,
                    subject,
                    "interface position " + p.label + " renamed " + is[i].label + " at position " +
                        at + "; scripts that name " + p.label + " find nothing");
                continue;
            }
            if (match.newIndexOf[i] == kGone) {
                Add(ChangeClass::Breaking, "class-interface-removed", identity, true, now.line,
                    subject,
                    "interface " + p.label + " (" + text(p.interface) +
                        ") removed from the class at position " + at +
                        "; callers and morphs that hold position " + at + " now meet " +
                        NowAt(is, i, labelOf));
                continue;
            }
            const std::size_t j = match.newIndexOf[i];
            const PositionDeclared& n = is[j];
            if (j != i) {
                Add(ChangeClass::Breaking, "class-interface-moved", identity, true, n.line, subject,
                    "interface " + p.label + " moved from position " + at + " to " +
                        std::to_string(j) +
                        " in the class; callers and morphs that hold position " + at +
                        " now meet " + NowAt(is, i, labelOf));
            }
            // Reached when the label survived, so callers that go by label also meet another
            // interface. It can accompany a move of the same position.
            if (!same(n.interface, p.interface)) {
                Add(ChangeClass::Breaking, "class-interface-changed", identity, true, n.line,
                    subject,
                    "position " + p.label + " now holds " + text(n.interface) + " instead of " +
                        text(p.interface));
            }
        }
        for (std::size_t j = 0; j < is.size(); ++j) {
            if (!match.isNew[j]) continue;
            const std::string identity = OldIdentity(old) + "." + is[j].label;
            const std::string at = std::to_string(j);
            // The old length is the limit here too: a label that takes over the place of a removed
            // last position is an insertion, because callers may still hold that position.
            if (j >= was.size()) {
                Add(ChangeClass::Compatible, "class-interface-appended", identity, true, is[j].line,
                    subject,
                    "interface " + is[j].label + " (" + text(is[j].interface) +
                        ") appended at position " + at);
            } else {
                Add(ChangeClass::Breaking, "class-interface-inserted", identity, true, is[j].line,
                    subject,
                    "interface " + is[j].label + " inserted at position " + at +
                        " (not appended); callers and morphs that hold position " + at +
                        " now meet " + is[j].label);
            }
        }
    }

    // A class's own values are defaults of its instances.
    void DiffValues(const ChannelDeclared& old, const ChannelDeclared& now) {
        // The maps point into the values of old and now, which stay unchanged during the call. A
        // repeated key keeps its first value, and the notes come out in key order, not in file
        // order.
        std::map<std::string, const ValueDeclared*> was;
        std::map<std::string, const ValueDeclared*> is;
        for (const ValueDeclared& v : old.values) was.emplace(v.key, &v);
        for (const ValueDeclared& v : now.values) is.emplace(v.key, &v);
        const std::string subject = Subject(old);
        for (const auto& [key, value] : was) {
            const auto found = is.find(key);
            const std::string identity = OldIdentity(old) + "." + key;
            if (found == is.end()) {
                Add(ChangeClass::Note, "class-value-changed", identity, true, now.line, subject,
                    "the class's own value of " + key + " (" + Quoted(value->value) +
                        ") removed; the member's default applies");
            } else if (found->second->value != value->value) {
                Add(ChangeClass::Note, "class-value-changed", identity, true, found->second->line,
                    subject,
                    "the class's own value of " + key + " changed from " + Quoted(value->value) +
                        " to " + Quoted(found->second->value));
            }
        }
        // Keys in both maps were settled by the loop above, so only those without an old value
        // remain.
        for (const auto& [key, value] : is) {
            if (was.count(key) != 0) continue;
            Add(ChangeClass::Note, "class-value-changed", OldIdentity(old) + "." + key, true,
                value->line, subject,
                "the class now gives " + key + " its own value " + Quoted(value->value));
        }
    }

    // Other channels (instances, the definition channel, ...): a named one whose type changed.
    void DiffOtherChannels() {
        std::map<std::string, const ChannelDeclared*> is;
        for (const ChannelDeclared& channel : after.channels) {
            // Interfaces and classes are included, so an old instance whose name now belongs to a
            // class is still found and its new type reported. The first channel of a name wins.
            if (!channel.name.empty()) is.emplace(channel.name, &channel);
        }
        for (const ChannelDeclared& old : before.channels) {
            if (old.kind != ChannelKind::Other || old.name.empty()) continue;
            const auto found = is.find(old.name);
            if (found == is.end() || found->second->type == old.type) continue;
            // Uses the channel's name after the slash where interfaces and classes have their item
            // GUID, matching how the pair was found.
            const std::string identity = FormatGuidText(before.groupGuid) + "/" + old.name;
            Add(ChangeClass::Breaking, "channel-type-changed", identity, true, found->second->line,
                "channel " + old.name + " (" + FormatGuidText(before.groupGuid) + ")",
                "channel type changed from " + old.type + " to " + found->second->type);
        }
    }
};

}  // namespace

void AddChange(std::vector<Change>& changes, ChangeClass changeClass, const std::string& kind,
               const std::string& identity, const std::string& file, int line,
               const std::string& subject, const std::string& message) {
    // The allowed flag and reason keep their defaults, false and empty, so a new breaking change
    // starts out as not accepted.
    Change change;
    change.changeClass = changeClass;
    change.kind = kind;
    change.identity = identity;
    change.file = file;
    change.line = line;
    change.subject = subject;
    change.message = message;
    changes.push_back(change);
}

const char* ClassWord(ChangeClass changeClass) {
    switch (changeClass) {
        case ChangeClass::Breaking:
            return "breaking";
        case ChangeClass::Compatible:
            return "compatible";
        case ChangeClass::Note:
            // Note leaves the switch and shares the final return, which also gives a value outside
            // the enumeration a defined result. The returned words are string literals, so callers
            // need not free or copy them.
            break;
    }
    return "note";
}

void DiffGroups(const GroupDeclared& before, const std::string& oldFile, const GroupDeclared& after,
                const std::string& newFile, std::vector<Change>& changes) {
    // The Differ is a temporary that lives for this one statement, which keeps its references
    // valid. Changes already in the vector stay, so results of several group pairs can be
    // collected in one.
    Differ{before, oldFile, after, newFile, changes}.Run();
}

#!/usr/bin/env python3
# make_registry_seeds.py - Writes the registry sequence fuzzer's seed inputs: one per scenario
# worth starting from (re-entrant callbacks, forced IDs, morphs, indexes no list can grow to).
#
# The fuzzer reads every number from the end of its input backwards, one byte for a range below
# 256 and none for a range of one value; Seed mirrors that and writes the bytes reversed.
import os
import struct
import sys

OPS = ["AddInterface", "RemoveInterface", "FindInterface", "AddClass", "RemoveClass",
       "FindClass", "NewId", "RemoveId", "TakeReference", "ReferenceValid", "ReleaseReference",
       "InvalidateReferences", "Morph", "SetCurrentFunction", "SetValue", "SlotOutOfRange"]
ACTIONS = ["None", "LookUp", "TakeReference", "RemoveId", "Reregister"]
NOTICE = ["None", "RemoveSelf", "AddClass", "RemoveClass"]
ADOPT = ["Normal", "KeepOld", "Nothing", "RemoveOnly"]
HUGE = {"cap": 0, "INT_MAX": 1, "INT_MIN": 2}


class Seed:
    def __init__(self, interfaces, classes, instances):
        self.taken = []
        self.interfaces = len(interfaces)
        self.classes = len(classes)
        self.instances = len(instances)
        self.num(1, 5, self.interfaces)
        for group, item in interfaces:
            self.num(0, 3, group)
            self.num(0, 3, item)
        self.num(1, 5, self.classes)
        for c in classes:
            self.num(0, 3, c["def"][0])
            self.num(0, 3, c["def"][1])
            self.num(0, 4, len(c.get("positions", [])))
            for p in c.get("positions", []):
                self.num(-1, self.interfaces - 1, p)
            self.num(0, 3, NOTICE.index(c.get("notice", "None")))
            self.num(0, self.classes - 1, c.get("arg", 0))
            self.num(0, 3, ADOPT.index(c.get("adopt", "Normal")))
        self.num(1, 6, self.instances)
        for release, on_set in instances:
            self.num(0, 4, ACTIONS.index(release))
            self.num(0, 4, ACTIONS.index(on_set))

    def num(self, low, high, value):
        assert low <= value <= high, (low, value, high)
        if high > low:
            self.taken.append(value - low)

    def flag(self, value):
        self.taken.append(1 if value else 0)

    def id(self, value):
        if value in HUGE:
            self.num(0, 15, HUGE[value])
        else:
            self.num(0, 15, 3)
            self.num(-2, 11, value)

    def op(self, name, *args):
        self.num(0, len(OPS) - 1, OPS.index(name))
        if name in ("AddInterface", "RemoveInterface"):
            self.num(0, self.interfaces - 1, args[0])
        elif name in ("AddClass", "RemoveClass"):
            self.num(0, self.classes - 1, args[0])
        elif name in ("NewId", "RemoveId"):
            forced = args[0]
            if forced is None:
                self.num(0, 3, 1)
            else:
                self.num(0, 3, 0)
                self.id(forced)
            if name == "NewId":
                self.num(-1, self.classes, args[1])
            else:
                self.id(args[1])
            self.num(0, 3, args[2])
            self.num(-1, self.instances - 1, args[3])
            self.flag(args[4])
        elif name in ("TakeReference", "InvalidateReferences"):
            self.id(args[0])
        elif name in ("ReferenceValid", "ReleaseReference"):
            self.id(args[0])
            self.flag(True)
            self.num(-2, 8, args[1])
        elif name == "Morph":
            self.id(args[0])
            self.flag(True)
            self.num(0, self.classes - 1, args[1])
        elif name == "SetValue":
            interface, instance_index, position, value = args
            self.num(0, self.interfaces - 1, interface)
            self.flag(False)
            self.num(0, 3, instance_index)
            self.num(0, 4, position)
            # A 32-bit number: four bytes, the most significant read first, offset from INT_MIN.
            self.taken.extend(struct.pack(">I", value + 2**31))
        return self

    def data(self):
        return bytes(reversed(self.taken))


def seeds():
    shape = [(0, 0)]
    # An instance that re-registers while its removal under a forced ID tells it: the record
    # being released is replaced, and only the removal may free it.
    s = Seed(shape, [{"def": (1, 1), "positions": [0]}], [("Reregister", "None")])
    yield "release_reregisters_under_forced_id", s.op("AddClass", 0).op(
        "NewId", None, 0, 0, 0, False).op("RemoveId", 0, 0, 0, 0, True).op(
        "TakeReference", 0)
    # A class that takes the new ID without giving up the old one: the forced ID finds its slot
    # taken, reports it and frees the replaced record.
    s = Seed(shape, [{"def": (1, 1), "positions": [0], "adopt": "KeepOld"}], [("None", "LookUp")])
    yield "adoption_keeps_old_record", s.op("AddClass", 0).op(
        "NewId", None, 0, 1, 0, False).op("SetValue", 0, 1, 0, 77).op("Morph", 0, 0)
    # A morph between two classes sharing an interface carries its value across.
    s = Seed([(0, 0), (0, 1)], [{"def": (1, 1), "positions": [0, 1]},
                                {"def": (1, 2), "positions": [1, -1, 0]}],
             [("LookUp", "TakeReference"), ("None", "None")])
    yield "morph_carries_shared_values", s.op("AddClass", 0).op("AddClass", 1).op(
        "NewId", None, 0, 2, 0, False).op("TakeReference", 0).op(
        "SetValue", 0, 2, 0, 1234).op("SetValue", 1, 2, 1, -5).op("Morph", 0, 1).op(
        "ReferenceValid", 0, 0)
    # Classes that add and remove classes while an interface's removal notifies them.
    s = Seed(shape, [{"def": (1, 1), "notice": "RemoveSelf"},
                     {"def": (1, 2), "notice": "AddClass", "arg": 2},
                     {"def": (2, 1), "notice": "RemoveClass", "arg": 0}], [("None", "None")])
    yield "notices_add_and_remove_classes", s.op("AddInterface", 0).op("AddClass", 0).op(
        "AddClass", 1).op("RemoveInterface", 0).op("AddClass", 0).op("RemoveInterface", 0)
    # IDs and references at indexes no list may grow to.
    s = Seed(shape, [{"def": (1, 1)}], [("RemoveId", "RemoveId")])
    yield "indexes_past_every_list", s.op("TakeReference", "INT_MAX").op(
        "TakeReference", "cap").op("NewId", "cap", 0, 0, 0, False).op(
        "ReleaseReference", "INT_MAX", 3).op("NewId", None, 0, 0, 0, False).op(
        "RemoveId", None, 0, 0, 0, True).op("TakeReference", -1)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "corpus", "registry_sequence")
    os.makedirs(folder, exist_ok=True)
    for name, seed in seeds():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(seed.data())


if __name__ == "__main__":
    main()

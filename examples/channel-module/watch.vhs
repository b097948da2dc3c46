# watch.vhs - vantor-host's script for the channel-module example: the ReferenceWatch channel
# reports its reference to table-1 every frame, also across a morph.

#: 1. The project holds table-1, a Table, and watch-table, a ReferenceWatch channel from
#:    channels/ReferenceWatch: when the group loaded it took a reference to table-1 from the
#:    registry, through the registry's virtual table. Nothing is reported before a frame ends.
instances
channels

#: 2. Three frames: at the end of each, the channel asks the registry whether its reference is
#:    valid and writes the answer into its feedback text.
frames 3
channels

#: 3. table-1 is morphed into a Stool: re-created under its class-instance ID, in another class
#:    slot. The reference stays valid; the feedback shows the new class slot.
load class Stool
morph table-1 Stool
frames 2
channels

# demo.vhs - vantor-host's bundled demo: every capability of the InterfaceUnique module once, on
# the bundled example. Lines starting with #: are the account printed before each step.

#: 1. A class found in the project. Start-up loaded the project Workshop.CGR; its crate-1 is a
#:    Crate, which the project's own Parts.CGR defines: the module found that file in the
#:    project tree by its trailer and had the host load it (load <project>/Parts.CGR above).
registries

#: 2. Classes found only in the host's Include tree. table-1 is a Table, which only
#:    <app>/Include/Furniture.CGR defines: the module copied it and its companion Furniture.iGR
#:    into the project's Include directory and loaded the copy. Vase lies in a subdirectory of
#:    the host's tree and is copied the same way when it is first asked for: the module scans
#:    the project (now the current project, no longer the group being loaded), copies, scans
#:    it again to pick the copy, and loads it.
include
load class Vase

#: 3. Nested loading. Crate is made of the Shape and Colour interfaces of another definition
#:    group, Geometry: while Parts.CGR loaded, Crate asked the registry for them, and Geometry.CGR
#:    was found, copied and loaded inside that load (indented under it at start-up). The groups:
groups

#: 4. Loading all of the project's definition files. The project also holds Lighting/Lamp.CGR,
#:    which nothing has asked for yet; the groups the project tree holds that are not loaded
#:    are loaded now, and nothing from the host's tree.
load-all

#: 5. A loaded group that lacks an item. Parts is loaded, and it defines no Handle interface: the
#:    module says so on message sink C instead of searching the disk again.
load interface {F41F9BC0-750A-4BB7-9DE5-9852BDF4FEEA}/{DD22557F-3CE9-4886-A692-D23BC2E5B41D}

#: 6. A new instance, values and a reference. Instances get class-instance IDs from the registry;
#:    a reference is a number the registry keeps valid while the instance has its ID.
create crate-2 Crate
set crate-2 Label.Tag "keep dry"
get crate-2 Label.Tag
ref take crate-1
instances

#: 7. A morph. crate-1 becomes a Table: it keeps its ID and its reference; Shape and Colour,
#:    which both classes have, keep their values; Label goes; Position starts at its defaults.
get crate-1
morph crate-1 Table
ref test crate-1 0
get crate-1
reset crate-1 Colour.Hue

#: 8. A private member. Shape's Serial is private to Geometry, the group that defines Shape:
#:    asked from the project's group it is refused, from Geometry's own group allowed.
private Workshop Shape Serial
private Geometry Shape Serial

#: 9. A profiled run. Two script functions run every frame; with profiling on the host times
#:    each call and reports it (AddFunctionTime). The profiler writes each function's share of
#:    the frame into its channel's feedback at once and then once a second: 1.2 s of frames
#:    give two texts per channel.
function crate-2 Shape.Area 4 250
function table-1 Position.X 1 1500
profile on
frames 60 20
feedback
profile off

#: 10. Host event 4. The module replaces its definition manager and its profiler: the records
#:     go, and the scans start over. A definition nobody has costs no directory listing before
#:     event 4 (both trees are known) and a full rescan of both trees after it.
load class {0D0E0A0D-0000-4000-8000-000000000001}/{0D0E0A0D-0000-4000-8000-000000000002}
event4
load class {0D0E0A0D-0000-4000-8000-000000000001}/{0D0E0A0D-0000-4000-8000-000000000002}
feedback

#: 11. Everything the message sinks received during the run:
messages

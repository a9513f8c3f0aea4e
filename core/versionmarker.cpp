// Compiled into every program that links qadrex_core (an interface source of that library),
// so each program file carries its version where FileVersionOf() can find it.

// The prefix must stay equal to kVersionMarkerPrefix / kVersionMarkerEnd in fileversion.h.
[[gnu::used]] static const char qadrexVersionMarker[] = "QADREX_FILEVERSION[" QADREX_FILE_VERSION "]";

// Names that the learning library turns into parts of paths on disk (the
// company, database, content, lessons, curriculum and application names of
// its configuration, user names, product record paths) must each stay one
// plain entry of their folder.
#pragma once

class UtString;

// True for a name that names exactly one entry of a folder: not empty, at
// most 255 bytes, no separator, wildcard, quote, control character or
// embedded terminator, not "." or "..", no trailing dot or blank (the
// system drops them, so two names would meet), and no device name.
bool TallyIsPathComponent(const UtString& name);

// Each ":"-separated part of a container path is such a name; an empty
// path is none.
bool TallyIsContainerPath(const UtString& path);

// The reference of the classes a form file may name, generated from the class registry: the
// part of docs/forms.md between its "classes" markers (lyth-preview --classes).
#pragma once

#include <ostream>

namespace lyth::preview {

// Writes, as markdown, every class a program gets from the pack and the demo (the Lyth
// components, the platform's controls, TMainForm): for each class a form can create, its
// published properties (sub-objects' properties by their dotted names) with their types and the
// defaults a new object has, its events with their handlers' parameters and a form class's
// published methods; then the classes that are bases or sub-objects only, the enumerations and
// the identifiers integer properties take. Sorted by name, so the text does not depend on the
// order of registration. Installs the headless backend for the time it makes the objects.
void WriteClassTable(std::ostream& Out);

}  // namespace lyth::preview

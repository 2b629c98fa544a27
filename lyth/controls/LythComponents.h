/// @file
/// The list of every Lyth component, for the programs that read forms naming them.
#pragma once

namespace lyth {

/// Registers every class of the Lyth components for the form reader: TLythPanel, TLythTitleBar,
/// TLythButton, TLythLabel, TLythCheckBox, TLythRadioButton and TLythHint with the classes they
/// publish (captions, shadows, the hint frame, the fade bar), and through them the platform's
/// control classes and the Lyth classes. Any number of calls; the first registers. A program, a
/// tool or a test that reads form text calls it before reading, so that a form may name any
/// component; a new component adds its RegisterLyth<Name>() here.
void RegisterLythComponents();

}  // namespace lyth

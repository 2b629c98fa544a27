// The platform's own fontconfig substitution rules (lyth-fonts.conf), compiled into the program.
#pragma once

namespace lyth::text {

// The text of lyth-fonts.conf, NUL-terminated.
extern const char kLythFontsConf[];

}  // namespace lyth::text

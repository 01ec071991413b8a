// insbuild: writes INS instrument banks from a text description of
// instruments (WAV samples) or from the General MIDI programs of a SoundFont 2.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/counted.h"
#include "core/escape.h"
#include "insbuild/description.h"
#include "insbuild/sf2_import.h"

static const char usage[] =
    "Usage: insbuild DESCRIPTION.txt OUTPUT.ins\n"
    "       insbuild --soundfont FONT.sf2 [--programs N|N-M ... | --programs all-used SONG.mid]\n"
    "                [--key N|PROGRAM=N ...]\n"
    "                [--gain DB] OUTPUT.ins\n"
    "Writes an INS instrument bank.\n"
    "A description holds one statement per line ('#' starts a comment):\n"
    "  soundfont FILE.sf2 [programs N|N-M ... | programs all-used SONG.mid]\n"
    "                     [key N|PROGRAM=N ...] [gain DB]\n"
    "                                                   import General MIDI programs\n"
    "  instrument NAME                                  then, one per line:\n"
    "    sample FILE.wav      8/16-bit PCM, mono or stereo\n"
    "    program N            MIDI program served, 0..127 (default -1: none)\n"
    "    root N | rate HZ     note the sample sounds at its own rate, or the rate for note 69\n"
    "    loop START END       loop in sample frames\n"
    "    envelope note-on|note-off T0..T4 L0..L4   times in seconds, levels 0..1\n"
    "    decay SECONDS        seconds per volume step while held (0: none)\n"
    "  end\n"
    "With --soundfont the programs of bank 0 are imported (all without --programs;\n"
    "all-used SONG.mid: those whose notes the song sounds, outside channel 10):\n"
    "every layer that sounds at --key (default 60; PROGRAM=N for one program) is\n"
    "baked into the program's one sample, with its tuning, level, filter and volume\n"
    "envelope; the font's release becomes the note-off envelope.\n"
    "  --gain DB   scales every imported value (default -8, which keeps dense songs\n"
    "              of 32 voices below full scale; -60..60)\n";

// Collects options and plain names in one pass, then lets the presence of a font choose between
// importing it and reading a description. The bank is written only after the input was read
// without error, so a bad input leaves an existing output file alone.
int main(int argc, char** argv) {
  std::string font, description, output;
  Sf2ImportOptions options;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    // Takes effect when the loop reaches it, so an error in an earlier argument is reported first.
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage, stdout);
      return 0;
    } else if (arg == "--soundfont" && i + 1 < argc) {
      // Options that take a value test for a following argument before stepping onto it. Without
      // one, --soundfont, --key and --gain fall through to the unknown-option message.
      font = argv[++i];
    } else if (arg == "--programs" && i + 2 < argc && std::string(argv[i + 1]) == "all-used") {
      std::string error;
      if (!ProgramsTheSongUses(argv[i + 2], &options.programs, &error)) {
        std::fprintf(stderr, "insbuild: --programs all-used: %s\n", Escaped(error.c_str()).text);
        return 1;
      }
      // Skips "all-used" and the song; the loop's own step then leaves the song's position.
      i += 2;
    } else if (arg == "--programs") {
      std::vector<std::string> words;
      // Gathers words up to the next option, which may include the output name. For "--programs 0
      // 5-7 out.ins" it takes three words, ParsePrograms stops at the third with next = 2, and
      // out.ins is left for the main loop.
      for (int j = i + 1; j < argc && argv[j][0] != '-'; j++) words.push_back(argv[j]);
      size_t next = 0;
      if (!ParsePrograms(words, 0, &options.programs, &next)) {
        std::fprintf(stderr, "insbuild: --programs: expected N or N-M (0..127), or all-used SONG.mid\n");
        return 1;
      }
      i += int(next);
    } else if (arg == "--key" && i + 1 < argc) {
      // i moves onto the value first, so the message below quotes the value and not the option.
      if (!ParseKey(argv[++i], &options)) {
        std::fprintf(stderr, "insbuild: --key: expected a note 0..127 or PROGRAM=NOTE, got '%s'\n", argv[i]);
        return 1;
      }
    } else if (arg == "--gain" && i + 1 < argc) {
      char* end = nullptr;
      const double gain = std::strtod(argv[++i], &end);
      // Refuses text without a number, text after the number, and values out of range. The range
      // test is written as a negated <= so that NaN, which fails every such comparison, is refused
      // too.
      if (end == argv[i] || *end != '\0' || !(std::abs(gain) <= 60)) {
        std::fprintf(stderr, "insbuild: --gain: expected decibels -60..60, got '%s'\n", argv[i]);
        return 1;
      }
      options.gainDb = gain;
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "insbuild: unknown option '%s' (see --help)\n", arg.c_str());
      return 1;
    } else {
      // Plain names may stand before, between or after the options; a lone "-" counts as one.
      rest.push_back(arg);
    }
  }
  // A description run needs the input and the output here; with --soundfont the input came with
  // the option, leaving just the output.
  if (rest.size() != (font.empty() ? 2u : 1u)) {
    std::fputs(usage, stderr);
    return 1;
  }
  // The output is the last plain name in both modes.
  output = rest.back();
  std::vector<InsInstrumentData> instruments;
  std::string error;
  // From here on font.empty() stands for description mode, in the choice of reader as well as in
  // the form of the error message.
  const std::string& input = font.empty() ? rest[0] : font;
  if (font.empty() ? !BuildFromDescription(input, &instruments, &error)
                   : !ImportSoundFont(input, options, &instruments, &error)) {
    // A description's messages name the file and line themselves.
    if (font.empty())
      std::fprintf(stderr, "insbuild: %s\n", Escaped(error.c_str()).text);
    else
      std::fprintf(stderr, "insbuild: %s: %s\n", input.c_str(), Escaped(error.c_str()).text);
    return 1;
  }
  if (!InsWriteBank(output.c_str(), instruments, &error)) {
    std::fprintf(stderr, "insbuild: %s\n", Escaped(error.c_str()).text);
    return 1;
  }
  // Counts stored bytes, not frames: 100 frames of 16-bit stereo add 400.
  size_t bytes = 0;
  for (const InsInstrumentData& instrument : instruments) bytes += instrument.sample.size();
  std::printf("insbuild: wrote %s: %s, %s of samples\n", output.c_str(),
              Counted(static_cast<long long>(instruments.size()), "instrument").c_str(),
              Counted(static_cast<long long>(bytes), "byte").c_str());
  return 0;
}

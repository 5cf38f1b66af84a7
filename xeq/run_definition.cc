#include "xeq/run_definition.h"

#include <cstdio>

#include "common/exit_status.h"
#include "install/install_search.h"
#include "platform/platform.h"
#include "xeq/paths.h"
#include "xeq/run_files.h"

namespace {

constexpr std::size_t kUserNameLength = 25;
constexpr const char* kSubmitAgain = "but it does not exist. Please check and submit your KORVASIM run again.\n";

// An option without a value yields one shared empty string, so the returned reference stays valid
// as long as options does. The id is used as an index unchecked.
const std::string& value_of(const RunOptions& options, int id) {
  static const std::string none;
  return options[id].value ? *options[id].value : none;
}

// Looks only at the set mark, not at the value: an option can be given and still read as empty
// through value_of.
bool given(const RunOptions& options, int id) { return options[id].set != 0; }

void put_line(std::string& text, const char* key, const std::string& value) {
  text.append(key).append(": ").append(value).push_back('\n');
}

void put_flag(std::string& text, const char* key) { text.append(key).append(":\n"); }

// The installation's script file, whether it was found or not.
std::string installed_script() { return find_install_file(install_name("iks.scp"), nullptr); }

void report_using(const std::string& name) { std::fprintf(stderr, "Using %s\n", name.c_str()); }

// The stream library: uslb before /strlib, ".slb" added to a name without
// any dot. Empty when neither names one.
struct StreamLibrary {
  // Kept apart from an empty name, so that a library asked for without a usable name can still be
  // refused by the caller.
  bool wanted = false;
  bool from_environment = false;
  std::string name;
};

// The environment wins: once uslb is read, /strlib is not looked at. A name of "mylib" becomes
// "mylib.slb", while "mylib.dat" stays as it is.
StreamLibrary stream_library(const RunOptions& options) {
  StreamLibrary library;
  if (platform::get_env("uslb", library.name)) {
    library.wanted = library.from_environment = true;
  } else if (given(options, OPT_STRLIB)) {
    library.wanted = true;
    library.name = value_of(options, OPT_STRLIB);
  }
  if (library.wanted && library.name.find('.') == std::string::npos) library.name += ".slb";
  return library;
}

// The lines from "xulb:" to "multicase:"; false after a failure's message.
bool write_library_lines(std::string& def, const RunDefinition& run, const RunOptions& options) {
  if (given(options, OPT_INSERT)) {
    const std::string name = value_of(options, OPT_INSERT) + ".ilb";
    if (!file_exists(name)) {
      std::fprintf(stderr, "\nSorry, you have selected to use the insert library: %s\n", name.c_str());
      std::fputs("but it does not exist\n", stderr);
      std::fputs("Please check and submit your KORVASIM run again.\n", stderr);
      return false;
    }
    put_line(def, "xulb", full_path_of(name));
    report_using(name);
  } else if (file_exists("user.ilb")) {
    put_line(def, "xulb", full_path_of("user.ilb"));
    report_using("user.ilb");
  }

  static const struct {
    int id;
    const char* key;
  } kDataFiles[] = {{OPT_PP1A, "pp1a"}, {OPT_PP1B, "pp1b"}, {OPT_PP2A, "pp2a"},
                    {OPT_PP2B, "pp2b"}, {OPT_PP2C, "pp2c"}, {OPT_UCOST, "ucos"}};
  for (const auto& data : kDataFiles)
    if (given(options, data.id)) put_line(def, data.key, full_path_of(value_of(options, data.id)));

  std::string sdf;
  if (file_exists("sdfnew.sdf")) {
    put_line(def, "xsdf", full_path_of("sdfnew.sdf"));
    report_using("sdfnew.sdf");
  } else if (platform::get_env("xsdf", sdf)) {
    if (!file_exists(sdf)) {
      std::fprintf(stderr, "\nSorry, you have selected to use the SDF file: %sbut it does not exist.\n",
                   sdf.c_str());
      std::fputs("Please check and submit your KORVASIM run again.\n", stderr);
      std::fputs("Or remove the environment variable xsdf with the DOS command:\n", stderr);
      std::fputs("    set xsdf=\n\n", stderr);
      return false;
    }
    put_line(def, "xsdf", full_path_of(sdf));
    report_using(sdf);
  }

  static const struct {
    int id;
    const char* key;
  } kInherited[] = {{OPT_INHPCD, "ipcd"}, {OPT_INHSOL, "isol"}, {OPT_INHAQU, "iaqu"}, {OPT_INHBIN, "ibin"}};
  for (const auto& data : kInherited)
    if (given(options, data.id)) put_line(def, data.key, full_path_of(value_of(options, data.id)));

  const StreamLibrary library = stream_library(options);
  if (library.wanted) {
    if (!file_exists(library.name)) {
      std::fprintf(stderr, "\nSorry, the User stream library file, %s does not exist.\n", library.name.c_str());
      if (library.from_environment) std::fputs("Please check the environment variable uslb\n", stderr);
      return false;
    }
    put_line(def, "xslb", full_path_of(library.name));
    report_using(library.name);
  }

  std::string ksini;
  if (platform::get_env("ksini", ksini) && file_exists(ksini))
    put_line(def, "ksini", full_path_of(ksini));
  else if (file_exists("ks.ini"))
    put_line(def, "ksini", full_path_of("ks.ini"));

  if (given(options, OPT_SCRIPT)) {
    const std::string& script = value_of(options, OPT_SCRIPT);
    if (!file_exists(script)) {
      std::fprintf(stderr, "\nSorry, the IKS Script file, %s does not exist.\n", script.c_str());
      return false;
    }
    put_line(def, "script", full_path_of(script));
  } else if (given(options, OPT_BATCH)) {
    put_line(def, "script", installed_script());
  }

  if (given(options, OPT_MMBACKUP)) {
    put_flag(def, "mmbackup");
    remove_if_exists(run_file(run.runid, ".bkp"));
  }
  if (given(options, OPT_ITONLY)) put_flag(def, "itonly");
  if (given(options, OPT_MM)) {
    put_flag(def, "mm");
    remove_if_exists(run_file(run.runid, ".ads"));
  }
  if (given(options, OPT_MULTICASE)) {
    put_flag(def, "multicase");
    remove_if_exists(run_file(run.runid, ".ads"));
  }
  return true;
}

// The lines from "input:" to "old_runid:"; false after a failure's message.
bool write_run_lines(std::string& def, const RunDefinition& run, const RunOptions& options) {
  put_line(def, "input", run.input_stem + run.input_ext);
  put_line(def, "runid", run.runid);
  put_line(def, "username", definition_user_name());

  // Files passed as they were named, each of which must exist.
  static const struct {
    int id;
    const char* key;
    const char* what;
  } kNamedFiles[] = {{OPT_DEFAULTS, "xdef", "a supplemental DEFAULTS file"},
                     {OPT_DLOPT, "dlopt", "a dynamic link OPT file"}};
  for (const auto& named : kNamedFiles) {
    if (!given(options, named.id)) continue;
    const std::string& name = value_of(options, named.id);
    if (!file_exists(name)) {
      std::fprintf(stderr, "\nSorry, you have selected to use %s:\n", named.what);
      std::fprintf(stderr, "\t%s\n", name.c_str());
      std::fputs(kSubmitAgain, stderr);
      return false;
    }
    put_line(def, named.key, name);
  }

  const char separator = platform::kNativeSeparator;
  put_line(def, "xmod", run.engine_directory + separator + "ksmain.exe");
  put_line(def, "xpdflc", run.working_directory + separator);
  put_line(def, "xmodlc", run.engine_directory);
  put_line(def, "modname", "ksmain");
  put_line(def, "new_runid", run.runid);
  put_line(def, "old_runid", run.old_runid.empty() ? run.runid : run.old_runid);
  return true;
}

}  // namespace

std::string definition_user_name() {
  std::string name;
  // An empty name counts as a failure too, so the username line always has a value.
  if (!platform::user_name(name) || name.empty()) return "dos_user";
  if (name.size() > kUserNameLength) name.resize(kUserNameLength);
  return name;
}

namespace {

// Also serves for a write, close or rename that failed, so the message covers more than the
// opening.
StepEnd cannot_write(const std::string& name) {
  std::fprintf(stderr, "Could not open %s for writing\n", quote_if_spaced(name).c_str());
  return {true, kExitFatal};
}

}  // namespace

StepEnd write_run_definition(const RunDefinition& run, const RunOptions& options) {
  const std::string name = run_file(run.runid, ".def");
  // An earlier file that cannot be written is refused, although it would be
  // replaced by a rename below.
  const bool earlier = file_exists(name) != 0;
  std::FILE* def = nullptr;
  if (earlier) {
    std::FILE* check = std::fopen(name.c_str(), "a");
    if (!check) return cannot_write(name);
    std::fclose(check);
  } else {
    // With no earlier file there is nothing to keep: written in place.
    def = std::fopen(name.c_str(), "w");
    if (!def) return cannot_write(name);
  }
  std::string text;
  const bool result = write_run_lines(text, run, options) && write_library_lines(text, run, options);
  const StepEnd done = result ? StepEnd{} : StepEnd{true, kExitRefused};
  // A run again of the same case writes the same bytes: the file is left as
  // it is, which is what writing it would leave.
  std::string before;
  if (earlier && platform::read_small_file(name, before) && before == platform::text_file_bytes(text)) return done;
  // Over an earlier file it is written beside its name and renamed over it
  // once whole, so that a write that fails half-way (a full disk) leaves the
  // earlier run's file as it was. Where nothing can be made beside it, it
  // is written in place. The name beside it is no longer than the run's own
  // files (.log2).
  const std::string temporary = name + "~";
  const bool aside = earlier && (def = std::fopen(temporary.c_str(), "w")) != nullptr;
  if (!def) def = std::fopen(name.c_str(), "w");
  if (!def) return cannot_write(name);
  const bool written = std::fwrite(text.data(), 1, text.size(), def) == text.size();
  const bool closed = std::fclose(def) == 0;
  if (written && closed && (!aside || platform::rename_replace(temporary, name))) return done;
  // The engine must not run on a definition cut short, nor on the earlier
  // one; one cut short where there was none is not left.
  std::remove((aside ? temporary : name).c_str());
  return cannot_write(name);
}

StepEnd append_sponly_lines(const std::string& runid, const RunOptions& options, bool kspdf_to_come) {
  const std::string problem_file = runid + ".kspdf";
  const std::string definition_file = run_file(runid, ".def");
  for (const std::string* name : {&problem_file, &definition_file}) {
    // A new runid's problem definition is the old runid's, seen at the
    // parse; it is copied only when the run can no longer be refused.
    if (name == &problem_file && kspdf_to_come) continue;
    if (!file_exists(*name)) {
      std::fprintf(stderr, "Error: /sponly - %s does not exist\n", quote_if_spaced(*name).c_str());
      return {true, kExitRefused};
    }
  }
  std::FILE* file = std::fopen(definition_file.c_str(), "a");
  if (file == nullptr) return cannot_write(definition_file);
  std::fputs("sponly:\n", file);
  std::string text;
  if (given(options, OPT_SCRIPT)) {
    const std::string& script = value_of(options, OPT_SCRIPT);
    if (!file_exists(script)) {
      std::fclose(file);
      std::fprintf(stderr, "\nSorry, the IKS Script file, %s does not exist.\n", script.c_str());
      return {true, kExitFatal};
    }
    put_line(text, "script", full_path_of(script));
  } else if (given(options, OPT_BATCH)) {
    put_line(text, "script", installed_script());
  }
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  return {};
}

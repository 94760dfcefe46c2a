// The suite run by one user in a sticky folder that anyone may write, such as /tmp, where
// another user has planted links, files and fifos under the names it writes. Whatever the
// system's own protection of such folders is set to, nothing of the user's is written through
// another user's link, no link there that points nowhere makes a file, and another user's file
// or fifo there is never written: each is refused with 70, and the user's own files elsewhere
// keep their bytes. The tests need root, to act as two users; without it they say so and skip.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/error.h"
#include "tests/deck_lines.h"
#include "tests/run_program.h"
#include "tests/screens.h"

namespace tk::testing {
namespace {

// The user who plants the files; the programs run as kUnprivilegedId, and root owns the folder.
constexpr uid_t kOtherUser = kUnprivilegedId - 1;

const std::string kPrecious = "the user's own bytes\n";

// The system's settings for links, regular files and fifos in shared folders, as found.
std::string system_settings() {
  std::string text;
  for (const char* name : {"protected_symlinks", "protected_regular", "protected_fifos"}) {
    std::ifstream in(std::string("/proc/sys/fs/") + name);
    std::string value;
    if (!(in >> value)) value = "unknown";
    text += std::string(text.empty() ? "" : ", ") + "fs." + name + "=" + value;
  }
  return text;
}

// Skips the test where it cannot act as two users, and tells once which settings it met.
bool acts_as_two_users() {
  if (geteuid() != 0) return false;
  static bool told = false;
  if (!told) std::cout << "System settings met: " << system_settings() << "\n";
  told = true;
  return true;
}

// A shared sticky folder with the user's deck file GAME1.DEK in it, and the user's own folder
// with the file "precious", at which a planted link aims.
class Scene {
 public:
  Scene() {
    home_.write("precious", kPrecious);
    home_.share_with_unprivileged();
    EXPECT_EQ(chmod(shared_.path().c_str(), 01777), 0);
    RunResult made = run_as_user("tkdkgen", "1\nGAME1.DEK\n");
    EXPECT_EQ(made.status, 0) << made.output;
    deck_ = shared_.read("GAME1.DEK");
  }

  RunResult run_as_user(const std::string& program, const std::string& input) const {
    RunOptions options;
    options.unprivileged = true;
    options.unset = {"COMSPEC"};
    return run_program(program, shared_.path(), input, options);
  }

  // A link in the shared folder owned by `owner`.
  void plant_link(const std::string& name, const std::string& target, uid_t owner) const {
    EXPECT_EQ(symlink(target.c_str(), shared_.file(name).c_str()), 0);
    EXPECT_EQ(lchown(shared_.file(name).c_str(), owner, owner), 0);
  }
  void link_to_precious(const std::string& name) const {
    plant_link(name, home_.file("precious"), kOtherUser);
  }
  void link_to_nowhere(const std::string& name, uid_t owner) const {
    plant_link(name, home_.file("made"), owner);
  }

  // A file of the other user's in the shared folder that anyone may write.
  void file_of_other(const std::string& name) const {
    shared_.write(name, "theirs\n");
    EXPECT_EQ(chown(shared_.file(name).c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_EQ(chmod(shared_.file(name).c_str(), 0666), 0);
  }

  const TempFolder& home() const { return home_; }
  const TempFolder& shared() const { return shared_; }
  const std::string& deck() const { return deck_; }

 private:
  TempFolder home_;
  TempFolder shared_;
  std::string deck_;
};

namespace deleter_screens = deleter::screens;

// The deleter's run up to its stop with `code` at the start of the deletion log.
std::string deleter_stopped_at_log(int code) {
  return deleter_screens::opening() + deleter_screens::name_prompt("GAME1.DEK") +
         deleter_screens::copy_made("GAME1.DEK") + stop_report(code);
}

// The deleter's run up to its stop with `code` at the search for 201.
std::string deleter_stopped_at_search(int code) {
  return deleter_screens::opening() + deleter_screens::name_prompt("GAME1.DEK") +
         deleter_screens::backed_up("GAME1.DEK") + deleter_screens::card_prompt("201") +
         stop_report(code);
}

struct Planted {
  const char* what;
  std::function<void(const Scene&)> plant;
  const char* program;
  std::string input;
  std::string transcript;
  std::string error_output;  // before the words of 70
};

TEST(SharedFolder, PlantedNamesAreRefusedWith70) {
  if (!acts_as_two_users()) GTEST_SKIP() << "needs root to act as two users";
  namespace viewer_screens = viewer::screens;
  namespace generator_screens = generator::screens;
  // The viewer's lookup of 201 with the card output file CARDS.TK, `choice` the screen of an
  // existing one or of a new one, and its start over after 70 at the write.
  auto viewer_stopped = [](const std::string& choice) {
    return viewer_screens::start("GAME1.DEK", "GAME1.DEK", "F") +
           viewer_screens::output_file_prompt("") + choice + viewer_screens::first_prompt("201") +
           viewer_screens::found("201") + viewer_screens::next_prompt("", false) +
           "Unrecoverable error-- 70 \n\nHit Any Key To Continue: \n" + viewer_screens::opening() +
           viewer_screens::deck_prompt("") +
           "\nYou Did Not Enter a File Name. Do You Want To Quit the Program? (Y or N) Y\n" +
           viewer_screens::closing();
  };
  const std::string generator_stopped =
      generator_screens::banner() + generator_screens::seed_question("1") +
      generator_screens::name_question("NEW.DEK") + stop_report(70);
  const std::vector<Planted> cases = {
      {"the deletion log: another user's link to the user's file",
       [](const Scene& f) { f.link_to_precious("cardnum.del"); }, "tkdkdel", "GAME1.DEK\n",
       deleter_stopped_at_log(70), ""},
      {"the deletion log: another user's link that points nowhere",
       [](const Scene& f) { f.link_to_nowhere("cardnum.del", kOtherUser); }, "tkdkdel",
       "GAME1.DEK\n", deleter_stopped_at_log(70), ""},
      {"the deletion log: the user's own link that points nowhere",
       [](const Scene& f) { f.link_to_nowhere("cardnum.del", kUnprivilegedId); }, "tkdkdel",
       "GAME1.DEK\n", deleter_stopped_at_log(70), ""},
      {"the deletion log: another user's file that anyone may write",
       [](const Scene& f) { f.file_of_other("cardnum.del"); }, "tkdkdel", "GAME1.DEK\n",
       deleter_stopped_at_log(70), ""},
      {"the temporary deck file: another user's link to the user's file",
       [](const Scene& f) { f.link_to_precious("#Ztktemp.xxx"); }, "tkdkdel", "GAME1.DEK\n201\n",
       deleter_stopped_at_search(70), ""},
      {"the backup: another user's file that anyone may write",
       [](const Scene& f) { f.file_of_other("zolddeck.bak"); }, "tkdkdel", "GAME1.DEK\n",
       deleter_screens::opening() + deleter_screens::name_prompt("GAME1.DEK") + stop_report(70),
       "Permission denied - zolddeck.bak\n"},
      {"the backup: another user's link to the user's file",
       [](const Scene& f) { f.link_to_precious("zolddeck.bak"); }, "tkdkdel", "GAME1.DEK\n",
       deleter_screens::opening() + deleter_screens::name_prompt("GAME1.DEK") + stop_report(70),
       "Permission denied - zolddeck.bak\n"},
      {"the card output file: another user's link to the user's file",
       [](const Scene& f) { f.link_to_precious("CARDS.TK"); }, "tkdkview",
       "GAME1.DEK\nF\n\nO\n201\n\n\n\nY\n",
       viewer_stopped(viewer_screens::already_exists("CARDS.TK", "O")), ""},
      {"the card output file: another user's link that points nowhere",
       [](const Scene& f) { f.link_to_nowhere("CARDS.TK", kOtherUser); }, "tkdkview",
       "GAME1.DEK\nF\n\n201\n\n\n\nY\n", viewer_stopped(viewer_screens::will_be_used("CARDS.TK")),
       ""},
      {"a new deck file: another user's link that points nowhere",
       [](const Scene& f) { f.link_to_nowhere("NEW.DEK", kOtherUser); }, "tkdkgen", "1\nNEW.DEK\n",
       generator_stopped, ""},
  };
  for (const Planted& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    c.plant(scene);
    RunResult run = scene.run_as_user(c.program, c.input);
    EXPECT_EQ(run.output, c.transcript);
    // Every refusal is 70, whose words follow on standard error.
    EXPECT_EQ(run.error_output, c.error_output + words_line(kPermissionDenied));
    EXPECT_EQ(scene.home().read("precious"), kPrecious);
    EXPECT_FALSE(scene.home().exists("made"));
    EXPECT_EQ(scene.shared().read("GAME1.DEK"), scene.deck());
  }
}

// The rule stops nothing of the user's own: in the same folder a deletion is made, through the
// user's own link too, and the other user's file there keeps its bytes.
TEST(SharedFolder, TheUsersOwnFilesAreWrittenAsUsual) {
  if (!acts_as_two_users()) GTEST_SKIP() << "needs root to act as two users";
  Scene scene;
  scene.plant_link("mine.dek", "GAME1.DEK", kUnprivilegedId);
  scene.file_of_other("theirs.txt");
  RunResult run = scene.run_as_user("tkdkdel", "mine.dek\n201\nY\nQ\n");
  EXPECT_EQ(run.status, 0) << run.output << run.error_output;
  EXPECT_EQ(run.error_output, "");
  EXPECT_EQ(scene.shared().read("GAME1.DEK"), without_cards(scene.deck(), {"201"}));
  EXPECT_EQ(scene.shared().read("zolddeck.bak"), scene.deck());
  EXPECT_EQ(scene.shared().read("cardnum.del"), deleter_screens::log_of("mine.dek", {"201"}));
  EXPECT_EQ(scene.shared().read("theirs.txt"), "theirs\n");
}

}  // namespace
}  // namespace tk::testing

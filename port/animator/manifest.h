// What the exports record of what they wrote, and what that lets a later export do. Every index an
// export writes ends with comment lines, after the records of its format:
//
//   # export project="/p/walk.kyxanim" session="3f2a..."
//   # wrote file="walk.png" size=2210 crc=0a1b2c3d
//   # check size=2048 crc=0a1b2c3d
//
// `export` names the project that wrote it, `wrote` each file that export wrote (a file another
// project's export wrote, kept listed, with that project), and `check` the size and CRC-32 of
// every byte before it, so an index edited since shows. An export replaces or removes a file only
// while an index of its project whose check holds lists it as it is now (the export's own index
// also when it was edited), or while it is as the user agreed to replace it; file times play no
// part. A file that another index of the project lists (a sheet of sheets.txt at an atlas page's
// name) is that index's: unless the export's own index or its unlisted writes prove it, the export
// asks, naming the index. Both exports keep their record through a Manifest, and the editor keeps
// who exports and what it asks in an ExportJob.
#pragma once

#include "board/types.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace anim {

// A file as an export knows it: its name in the folder, its size and the CRC-32 of its bytes
// (`read` false when it could not be read whole: then only its size is known).
struct FileMark {
    std::string file;
    u64 size = 0;
    u32 crc = 0;
    bool read = true;
    bool operator==(FileMark const&) const = default;
};

// True for a path (folder + file name) that an export must not write: a file the open project
// reads. The exports check every file they would write before they write the first.
using KeepFn = std::function<bool(std::string const& path)>;
// Writes one file of an export: where nothing stands (`over` null: a file that appeared by then
// is kept), or over the file that stood there as it was proved (`over`), which is replaced only
// while it is still so. False with "cannot write PATH (reason)".
using WriteFn = std::function<bool(std::string const& path, void const* data, size_t size, FileMark const* over,
                                   std::string& error)>;
// The exports' writer: write_user_file, through the replace-file helper's compare-then-replace.
bool write_export_file(std::string const& path, void const* data, size_t size, FileMark const* over,
                       std::string& error);

// Who exports, and what the user agreed to.
struct ExportRun {
    std::string project;               // the project file, normalised; empty before its first save
    std::vector<std::string> earlier;  // files the open document was saved as before, in this run
    std::string session;               // the editor's id of the open document in this run
    std::vector<FileMark> replace;     // files the user agreed to replace, as they were when asked
    // Files earlier exports of this document wrote into the folder that no index lists (their index
    // could not be written), as they wrote them: they are this project's while they are so.
    std::vector<FileMark> unlisted;
    WriteFn write;                     // writes every file; write_export_file when empty
};

// One export's record of its folder: the earlier index at the name it writes, what it may
// replace, what it writes, and the index's comment lines. The writers keep their formats; every
// rule of what an export may replace or remove is here.
class Manifest {
public:
    // The earlier index at `folder` + `index_name` is read; it is of the export's kind when its
    // first record's keyword is `header` ("kyxSHEETS", "kyxATLAS").
    Manifest(std::string folder, std::string index_name, std::string const& header, ExportRun const& run);
    ~Manifest();
    Manifest(Manifest const&) = delete;
    Manifest& operator=(Manifest const&) = delete;

    std::string const& folder() const { return folder_; }
    std::string const& index_name() const { return index_; }

    // Before anything is written, of every file the export writes (the index among them): none
    // may be one `keep` holds, nor anything but a regular file (the refusal names `index_rename`,
    // or `rename` for the others, as what to choose besides a folder). A regular file standing
    // there must be proved: listed as it is now by this project's earlier index at the export's
    // name, or unlisted but written by this document (ExportRun::unlisted), or else listed so by
    // any index of this project in the folder whose check holds while no other index of this
    // project (listed_elsewhere) names it; the index itself when this project's index of the
    // export's kind stands there with its check holding. When some file is neither proved nor as
    // the user agreed to replace it, false with every file not proved in `ask` and the question in
    // `error` ("The export would replace 2 files that no export here wrote: ...", "1 file that
    // another export of this project wrote and sheets.txt lists: walk_0.png").
    bool check(std::vector<std::string> const& files, KeepFn const& keep, std::string const& index_rename,
               std::string const& rename, std::vector<FileMark>& ask, std::string& error);

    // A sheet record of the earlier index with its frame records, as lines.
    struct Record {
        std::string anim, file, text;
    };
    // The sheet records of the earlier index when it is this project's, of the export's kind and
    // its check holds; none otherwise.
    std::vector<Record> const& earlier_records() const;
    // True when the earlier index of this project lists `file` as it is now and this export has not
    // written it: a record of it may stay in the new index.
    bool still_listed(std::string const& file) const;

    // Every file the earlier index of the export's kind names, and those this document wrote
    // unlisted: what an export may find of an earlier one of its naming.
    std::set<std::string> earlier_files() const;
    // Every file that an index of this project in the folder, other than the export's own earlier
    // index (the one at its name, of its kind), lists (by its records or as written, whatever its
    // kind): names an export that names its own files leaves to that index, and that an export of
    // fixed names asks about.
    std::set<std::string> listed_elsewhere() const;
    // What an earlier file that this export does not write is, for its removal.
    enum class Earlier {
        gone,       // nothing stands there
        not_file,   // a link, a folder or another non-file
        unproved,   // listed without the size and CRC that would show it as that export wrote it
        foreign,    // another project's export wrote it
        read,       // the project reads it
        changed,    // no longer as listed
        removable,  // this project's, as listed
    };
    Earlier earlier_file(std::string const& file, KeepFn const& keep) const;
    // Removes an earlier file while it is as listed (checked again just before); false with
    // `changed` set when it is not, or with the reason of the failure in `reason`.
    bool remove_earlier(std::string const& file, bool& changed, std::string& reason) const;

    // Writes `file` (one `check` was given): created where nothing stood, else only over the file
    // as it was proved. False with the error; a file that changed after it was proved stays as it
    // is, with the error "FILE changed while the export ran and is left as it is (...)".
    bool put(std::string const& file, void const* data, size_t size, std::string& error);
    bool put(std::string const& file, std::string const& text, std::string& error) {
        return put(file, text.data(), text.size(), error);
    }
    // The index text: `records` followed by the comment lines of who wrote it, what this export
    // wrote and what earlier files stay as listed, except `going`, which it removes.
    std::string sealed(std::string records, std::vector<std::string> const& going = {}) const;
    // After a failed write: `index_text` (records only of what was written) replaces the earlier
    // index, so that a retry finds everything proved; when it cannot be written (or
    // `index_failed`, the index was what failed), the files this export created are removed again
    // while they are as written. Report lines say which.
    void give_up(std::string const& index_text, bool index_failed, std::string& report);
    // What no index lists once the export is over: this document's earlier unlisted files and, when
    // no index could be written, what this export wrote and left in place.
    std::vector<FileMark> const& unlisted() const { return unlisted_; }

private:
    struct Index;
    struct Listed;
    static Index read_index(std::string const& folder, std::string const& name);
    Listed const* known(std::string const& file) const;
    bool own(FileMark const& now) const;
    bool proved(FileMark const& now) const;
    bool elsewhere(Index const& x) const;
    std::vector<std::string> listers(std::string const& file) const;
    std::vector<Index> const& indexes() const;
    std::string question(std::vector<FileMark> const& asked) const;
    bool wrote(std::string const& file) const;

    std::string folder_, index_;
    ExportRun run_;
    std::unique_ptr<Index> earlier_;
    bool kind_ = false;                        // the earlier index is of the export's kind
    std::vector<Listed> known_;                // this export's proof of earlier files, by file
    mutable std::vector<Index> indexes_;       // of the folder, read when first needed
    mutable bool indexes_read_ = false;
    std::map<std::string, FileMark> proved_;   // files standing that it may replace, as proved
    std::set<std::string> fresh_;              // files it creates where nothing stood
    std::vector<FileMark> written_;            // in order
    std::set<std::string> created_;
    std::vector<FileMark> unlisted_;
};

// The editor's export in progress: who exports (the open document, as every index names it), what
// its exports wrote that no index lists, the question it waits on and the last report.
class ExportJob {
public:
    std::string report;          // of the last export, shown in the Export window
    bool folder_chosen = false;  // the user chose the export folder for the open document

    // Another document (opened or created): a new identity, nothing written, nothing asked.
    void new_document();
    // The document saved as another file: what its exports wrote stays its own.
    void saved_as(std::string const& old_path);
    // Who exports the document of `project` into `folder`. With `answer` the files of the question
    // asked about that folder count as agreed, as they were when shown. Any question is over.
    ExportRun run(std::string const& project, std::string const& folder, bool answer);
    // After an export into `folder`: what no index there lists now (Manifest::unlisted).
    void wrote_unlisted(std::string const& folder, std::vector<FileMark> const& files);
    // The export asks `question` about `files` (every file it would replace unproved, as they are).
    void ask(std::string const& folder, bool atlas, std::string const& question, std::vector<FileMark> const& files);
    bool asking() const { return !question_.empty(); }
    std::string const& question() const { return question_; }
    bool asking_atlas() const { return atlas_; }
    // Ends the question unanswered; false when none was asked.
    bool cancel();

private:
    std::string session_;
    std::vector<std::string> earlier_;
    std::map<std::string, std::vector<FileMark>> unlisted_;  // by folder
    std::string question_, question_folder_;
    std::vector<FileMark> shown_;
    bool atlas_ = false;
};

}  // namespace anim

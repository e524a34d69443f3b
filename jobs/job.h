// Job: what the operator loads, sees on the table and runs. A drawing job holds its cut lines, the
// material contours and, when paged or roll-fed, its pages; a program job wraps a CNC program.
//
// Ownership: with pages, every polyline belongs to exactly one page and the cut list holds a copy of
// the current page's pointers; without pages the cut list owns its polylines. The contour list always
// owns its polylines. The job owns its pages and its program.
//
// The GUI, the command server and the job-run worker read the job without a lock; the marks they
// coordinate by are atomic.
#pragma once

#include "jobs/job_run_time.h"
#include "jobs/job_status.h"
#include "jobs/polyline_array.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class CncProgram;
class QorControl;
typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;

enum JobState { kJobEmpty = 0, kJobReady, kJobExecuting, kJobError, kJobDone };

// The status button's label of a state: "Empty", "Ready", "Executing", "Error" or "Done"; "" for
// any other value.
const char* jobStateLabel(int state);

class Job {
  public:
    static constexpr int kTextSize = 1024;
    static constexpr int kThicknessEntries = 100;  // by tool number; 1 to 99 used
    static constexpr int kMaxMeasurePoints = 128;

    // A new job read from the file: through the preprocessor when one is configured, by the reader
    // its first recognised pair of characters picks, then normalised. A file that cannot be read
    // gives an empty job.
    static std::unique_ptr<Job> fromFile(const char* path);
    // The slave head's job "Master/slave job n": the master's lines for this head, fetched through
    // the shared-area client, in reverse part order when the preferences ask for it.
    static std::unique_ptr<Job> fromMaster(int number);

    Job();
    // A job that is executing or failed is reported cancelled first (see reportStatus).
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Takes the polyline. Sets its side and tool, its work offset only for 1 to 6 and its speed only
    // above 0; turns a clockwise closed line round when the preferences ask for counter-clockwise
    // ones. A closed contour (tool -1, more than 2 points) goes to the contours, anything else to the
    // cut list, which makes an empty job ready. The line's box is computed.
    void addPolyline(Polyline* polyline, int tool, double speed, int comp_side, int work_offset);
    // The modification time of the program's file, or of the named file (0 without a name); 0 for a
    // job from the production server, -1 when the file's status cannot be read.
    int64_t sourceFileTime() const;
    // Reads a cut-job document: the job number, session and material type of the root, the first
    // cut statistics, material contours, measure points, the server's error or warning, and the
    // lines of each tool. Ready afterwards; empty when an error element stopped the reading, with
    // what came before it kept.
    void readCutJobXml(xmlDoc* document);
    // The polylines of one material_contour element into the contours: closed, simplified, turned
    // counter-clockwise, tool -1, at the lower Z limit.
    void readMaterialContour(xmlNode* element);
    // Parses a cut-job file, or the bytes of one received from the production server, and reads it;
    // false, and the job left as it was, when it cannot be read or is no well-formed XML. Nothing
    // outside the bytes is ever fetched or expanded into the job.
    bool readCutJobXmlFile(const char* path);
    bool readCutJobXmlBuffer(const char* data, size_t length);
    // Reads an HPGL plot into the cut list (and pages), each pen-down run a line of the pen's tool or
    // what the pen-to-tool table makes of it, moved to the default work origin. Ready afterwards; a
    // file that cannot be opened leaves the job as it was.
    void readHpgl(const char* path);
    // Reads the moves of a G-code file as a drawing: every cutting run between rapids and tool
    // changes becomes a line with its tool, feed, side and work offset. Ready afterwards; a file that
    // cannot be opened leaves the job as it was. A line it cannot read (a parameter, an expression) is
    // named in unread_reason, the first of them, when it moves nothing; one that moves the head leaves
    // the job empty, load_failure naming it.
    void readGcodeDrawing(const char* path);
    // Runs the configured DXF filter (dxf2xml_cmd) on the drawing and reads its document: every
    // entity a line of its colour's tool, or what the pen-to-tool table makes of it, moved to the
    // default work origin. Ready when at least one entity was read; a filter that fails or a document
    // that cannot be read leaves the job as it was, after a log line.
    void importDxf(const char* path);
    // Saves the job as a CNC program: a program job's file copied unchanged, a drawing as tool words,
    // compensation and work-offset codes and moves in drawing coordinates. The file is replaced only
    // once written whole (saving a program onto its own file works); false after printing the path
    // and the system's error.
    bool writeGcode(const char* path);
    // Makes the first (next, after the last the first) page current and its lines the cut list.
    void firstPage();
    void nextPage();
    // Ready to run from the beginning again, with no time run.
    void rewind();
    // Asks the views to redraw, forgets the box and counts the total length again (an edit may have
    // changed it); a done job becomes a job in error. Counts as an edit (markEdited).
    void markChanged();
    // The operator changed the job in the program: the views redraw, and edits counts it.
    void markEdited() {
        ++edits;
        changed = true;
    }
    // The cut list's length (1 when it has none), which the share done is taken of.
    void recountTotalLength();
    // Moves the program, or the cut list's lines (not contours, not other pages), by delta.
    void translate(const point3d& delta);
    // Draws the job on the work area's canvas, of a drawing every n-th cut line (the rapid path still
    // links them all); nothing while execution holds the job busy.
    void draw(int every);
    // Whether the program moves the rotary axis A, B or C (none without a program).
    bool usesAxisA() const { return usesAxis(0); }
    bool usesAxisB() const { return usesAxis(1); }
    bool usesAxisC() const { return usesAxis(2); }
    // The program's extents for a program job; otherwise the cached box of the cut list, computed
    // when not yet known.
    void boundingBox(point3d& minimum, point3d& maximum);
    // The first cut line with the id, or none; its done mark (false without one).
    Polyline* findPolyline(int id) const;
    bool isPolylineDone(int id) const;
    // The program's values for a program job, else the job's own.
    const char* materialTypeName() const;
    int measurePointCount() const;
    int sessionId() const;
    // The cut line nearest p in X/Y, nearer than 10; the earlier one on equal distances.
    Polyline* polylineNear(const point3d& p) const;
    // Restarts at the line picked at p: the lines before it are done, and the length up to the end
    // of the picked segment is skipped when the run resumes. Nothing happens when no line is near.
    void startFromPolylineAt(const point3d& p);
    // Moves every line by the change of its work offset's origin since previous (indexed 0 to 6);
    // a program job reads its file again.
    void applyWorkOrigins(const point3d previous[7]);
    // 0 when everything lies within the machine limits, else the tool of the first line found outside
    // (its box moved by the tool's head offset); 100 for a program job that leaves them.
    int checkMachineLimits(const QorControl& controller);
    // Joins second onto the end of first, forwards or turned round, with a bridge between; false
    // when the gap or the angles do not allow it.
    bool chainPolylines(Polyline& first, const Polyline& second);
    // Joins the consecutive open lines of the tool in the list; joined lines are removed and deleted.
    void chainToolPolylines(int tool, PolylineArray& list);
    // Reorders a list of three lines or more for short travel from start, tool by tool, and gives
    // the ids in the new order; the list ends sorted by cut phase.
    void cuttingOrder(PolylineArray& list, const point3d& start);
    // Brings a freshly read job into machine coordinates and cutting order: the cut list with the
    // contours, then every further page from alternating start points.
    void normalizeAfterLoad();
    // One list: calibration, table rotation and mirrors, ids, the machine offset, lengths, the tool
    // order, the optional cutting order and reversal, and the joining of laser paths.
    void normalizePolylines(PolylineArray& list, const point3d& start, bool withContours);
    // Appends the cut lines the rectangle between the corners selects: dragged to the right only
    // those wholly inside, dragged to the left every line it touches.
    void polylinesInRect(PolylineArray& result, const point3d& corner1, const point3d& corner2) const;
    // Inside an odd number of material contours; without contours, inside the job's box in X/Y.
    bool isInsideMaterial(const point3d& p);
    // The operator's sort: the cutting order when asked for, then the tool order of the preferences.
    void sortPolylines();
    // Shared table, the master's side, called on the command server's thread while the worker may
    // execute the job. Marks the lines the other head cuts (cut times from a simulation run decide,
    // the table ends and whole parts overrule) and gives their area grown by 100 in X/Y; false,
    // with a zero area, when the job is empty or done, has no cut times, or nothing is shared.
    bool splitForJobShare(double fraction, point3d& minimum, point3d& maximum);
    // The next shared line left to cut whose box lies between the corners in X/Y, in slot order
    // behind after (from the first slot when after is none or gone); none when no line is left.
    Polyline* nextPolylineInArea(const Polyline* after, const point3d& minimum, const point3d& maximum);
    // The line with the id is done, its length counted once; false when no line has the id.
    bool markPolylineDone(int id);
    int countSharedPolylines();
    // The area the lines left to cut need, each box moved by its tool's head offset: the head's own
    // lines, or all lines left when none is its own; a program job's tool extents. A zero area when
    // nothing is left.
    void workAreaNeeded(const QorControl& controller, point3d& minimum, point3d& maximum);
    // Keeps the area granted to this head claimed where the head stands (the GUI refresh asks); true
    // when there is nothing to confirm, also while execution is claiming an area.
    bool confirmAreaAtHead(QorControl& controller);
    // Hands the event to the installed reporter, unless the job is marked not to report, is a
    // simulation, or the controller is simulating.
    void reportStatus(JobEvent event, QorControl* controller, int cause);
    // Roll-fed material. Advances the material to the current page: by the roll program when one is
    // configured, else by the gripper dragged by the Z motor or by the head. False without pages,
    // when the roll program cannot be read or fails, or on a stop (the gripper is then off).
    bool rollFeed(QorControl& controller, bool manual);
    // Advances the material by one page (the current page's length, or the table's travel for a
    // manual feed or a job without pages) and leaves the page positions as they were.
    void feedNextPage(QorControl& controller, bool manual);
    // Splits the cut list of a freshly read job into pages along the roll direction; pages that the
    // reader made are only placed. Lines that fit no page are left out, with a log line and the
    // status text saying how many.
    void splitIntoPages();
    // A negative id, or an id that more than one line of the cut list carries.
    bool isPartShared(int partId) const;
    // Cuts the job, or its current page, on the controller, blocking until it is cut or stopped: a
    // program job through its program, a drawing line by line. true when done (also when nothing
    // was left to cut); false when it could not start, was stopped or failed. A stopped drawing
    // keeps its done marks and resume length, so the next run goes on where it stopped.
    bool execute(QorControl* controller);
    // Makes warehouse tool number (6 and up) the tool in use; true at once without a warehouse or
    // when it already is.
    bool changeWarehouseTool(QorControl* controller, int tool);
    // No pages, or the current page is the last one.
    bool isLastPage() const;
    // The line is cut: done, and the job's last done id.
    void markDone(Polyline& polyline);
    // Whether the head may cut now; false when no working area can be had.
    bool waitForWorkingArea(QorControl* controller);

    int id = 0;
    char material_type_name[kTextSize] = "";
    int session_id = -1;
    int total_parts = 0;
    double parts_area = 0;
    double material_area = 0;
    std::atomic<bool> busy{false};  // execution is copying or replacing the cut list
    std::atomic<bool> stop_requested{false};
    std::atomic<bool> claiming_areas{false};
    bool simulation = false;
    bool no_report = false;  // nothing is reported for this job
    bool server_job = false;
    bool is_drawing = true;
    std::string server_url;  // empty: none
    // The worker sets it while the window and the command server read it.
    std::atomic<int> state{kJobEmpty};
    int download_status = 0;
    const char* download_error = nullptr;  // not owned
    std::string server_message;
    std::string unread_reason;  // what a reader met and could not read ("" when nothing)
    std::string load_failure;   // why a job read from a file stayed empty ("" when it did not)
    JobPageList pages;
    PolylineArray polylines;  // the cut list
    PolylineArray contours;
    std::unique_ptr<CncProgram> cnc_program;
    point3d page_origin;
    char name[kTextSize] = "";
    int64_t source_time = 0;
    int64_t start_time = 0;
    int64_t finish_time = 0;
    double thickness[kThicknessEntries] = {};
    AtomicMark<double> total_length{1.0};  // mm; the GUI edits it while the command server reads it
    AtomicMark<double> done_length;        // mm
    JobRunTime run_time;
    double resume_length = 0;
    point3d box_min, box_max;  // all six 0: not computed
    int n_measure_points = 0;
    point3d measure_points[kMaxMeasurePoints];
    bool first_feed = false;
    int current_work_offset = 0;
    bool slave_job = false;
    bool shared_job = false;
    std::atomic<bool> executing{false};
    std::atomic<int> last_done_id{-1};
    std::atomic<bool> changed{true};  // the views redraw and clear it
    // Edits made in the program since the job was read, so a file edited outside at the same time is
    // not read over them unasked.
    std::atomic<unsigned> edits{0};
    // Held while the cut list is copied or replaced and while the command server walks it.
    mutable std::mutex cut_list_mutex;

  private:
    bool usesAxis(int axis) const;
    void clearBox();
    void showCurrentPage();
};

// Execution's hold on the cut list while it copies or replaces it: the job is busy, so drawing
// skips it, and the command server's walks wait.
class CutListGuard {
  public:
    explicit CutListGuard(Job& job) : job_(job), lock_(job.cut_list_mutex) { job_.busy = true; }
    ~CutListGuard() { job_.busy = false; }
    CutListGuard(const CutListGuard&) = delete;
    CutListGuard& operator=(const CutListGuard&) = delete;

  private:
    Job& job_;
    std::lock_guard<std::mutex> lock_;
};

// The current job, or none. Threads take their own reference with currentJob() and never touch the
// variable directly: a replaced job lives on until the last thread using it lets go, and is deleted
// there.
extern std::shared_ptr<Job> g_current_job;
std::shared_ptr<Job> currentJob();
void setCurrentJob(std::shared_ptr<Job> job);

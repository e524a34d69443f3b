// CtrlServer: the text command server through which other programs drive the machine. One thread
// serves up to 32 TCP clients: each logs in with one of ten accounts, sends one command a line and
// gets, as a rule, one reply line beginning "OK" or "ERROR". Commands are looked up in
// g_ctrl_commands (ctrl_command_table.h).
//
// Sockets are non-blocking under poll(): each connection keeps its own partial line and its own queue of
// unsent replies, so a slow or silent client stalls nobody. Lines are taken in rounds of one line of each
// connection in turn, so one client's burst never holds the others. A command that moves the machine or waits
// for it (a move, a tool or head command, a reset or re-enable, a delay, an input, a key, a sensor search)
// runs on a thread of its own; meanwhile the server serves the commands made to run beside a running
// controller (status, stops, I/O) at once and holds the other commands of the busy check until it is done, so
// the machine still does one such thing at a time; held lines then take their turns across connections, and a
// connection whose next line is held is not read further (TCP holds its client back). Such a command ends
// early when its client ends its stream (the lines it sent before are still answered), when emergencyStop is
// served (which goes ahead of every other line) and when the server stops. The bounds (receive buffer, output
// queue, login time, bad logins, clients that have not logged in) are the constants below; the request log is
// written by a thread of its own (ctrl_request_log.h).
#pragma once

#include "remote/ctrl_login_guard.h"
#include "remote/ctrl_request_log.h"
#include "remote/ctrl_shared_areas.h"
#include "remote/gui_inspect.h"

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QorControlPrefs;
class QorControl;
struct CtrlCommand;
class Job;
struct Polyline;
struct PathPoint;
struct PreviewPolyline;

// What a command running on a thread of its own does, which tells how it is ended early.
enum class CtrlWorkKind {
    kDelay,  // a dwell, which needs no driver
    kWait,   // a wait for an input or a key
    kMove,   // moves the machine, so only the controller's stop ends it
};

// A command running on a thread of its own: its reply, ready once done is set.
struct CtrlWaitingWork {
    explicit CtrlWaitingWork(CtrlWorkKind workKind) : kind(workKind) {}
    const CtrlWorkKind kind;
    std::atomic<bool> started{false};  // it holds a controller and runs
    std::atomic<bool> done{false};
    // Its client left, a stop was served or the server stops: its wait ends at once, and a controller
    // not yet had is waited for no longer.
    std::atomic<bool> ended{false};
    std::string reply;
};

// One accepted client, owned by its slot of the server.
struct CtrlConnection {
    int user_index = -1;                 // account 0-9 once logged in, else -1
    int socket = -1;                     // negative once closed
    sockaddr_in peer{};                  // as the accept returned it
    const char* command_word = nullptr;  // first word of the line being handled
    std::string input;                   // received bytes, handled as lines from input_begin on
    size_t input_begin = 0;
    std::string output;                        // replies the socket has not taken yet
    int64_t accepted_ms = 0;                   // server clock, for the login time
    bool logged_in_once = false;               // the login time no longer applies
    int failed_logins = 0;                     // on this connection
    bool heard_from = false;                   // has sent at least one byte
    bool short_line = false;                   // the input is a first receive of one or two bytes: a line
    std::shared_ptr<CtrlWaitingWork> waiting;  // its command running on a thread, until answered
};

class CtrlServer {
  public:
    static constexpr int kMaxConnections = 32;
    static constexpr int kListenBacklog = 32;  // connections the kernel holds for the next accepts
    static constexpr int kDefaultPort = 9999;
    static constexpr size_t kReceiveBufferSize = 524288;  // longest line, line end included
    static constexpr size_t kReplyBufferSize = 2048;      // one reply with its CR LF and zero
    static constexpr size_t kMaxQueuedOutput = 2u << 20;  // unsent bytes before a client is dropped
    static constexpr int64_t kLoginTimeMs = 30000;
    static constexpr int kLoginsPerConnection = 3;
    static constexpr int kAccounts = 10;
    static constexpr size_t kAccountText = 32;
    static constexpr size_t kRuleText = 32;
    // Clients not logged in: at most this many from one address (the oldest of them makes room for a
    // newcomer of that address); closed when silent this long; and while every slot is taken, the
    // oldest of them makes room for a newcomer. None makes room before its grace has passed: newcomers
    // wait meanwhile, accepted but not welcomed, at most this many (then in the listen queue).
    static constexpr int kUnauthenticatedPerAddress = 4;
    static constexpr int64_t kSilentTimeMs = 10000;
    static constexpr int64_t kEvictionGraceMs = 2000;
    static constexpr size_t kWaitingNewcomers = 64;

    // Listens on port (0: a free port, see boundPort) of bindAddress (a dotted IPv4 address; null or
    // "*": every local address). The caller checks stopRequested() to learn whether it is usable.
    explicit CtrlServer(int port, const char* bindAddress = nullptr);
    virtual ~CtrlServer();
    CtrlServer(const CtrlServer&) = delete;
    CtrlServer& operator=(const CtrlServer&) = delete;

    // Handles one received line (zero-terminated, writable: it is split in place).
    virtual void dispatch(CtrlConnection& connection, char* line);

    // The main loop; returns once the stop flag is set.
    void run();
    // Sets the stop flag and ends a wait for GTK work (remote_request.h).
    void requestStop();
    bool stopRequested() const { return stop_; }
    // How many waiting commands have begun their task, their end already the waiting thread's own:
    // from any thread, for a peer that must know a wait runs before it ends it.
    int waitsBegun() const { return *waits_begun_; }
    int boundPort() const { return port_; }

    CtrlConnection* acceptConnection();
    bool checkPeerAddress(in_addr peer) const;
    // Closes the connection with that socket at once; its record is freed once the line being
    // handled is done, so a handler may go on using it (its replies are dropped).
    void closeConnection(int socket);
    void loadUsers(const QorControlPrefs& prefs);
    int login(const char* user, const char* password);
    bool checkNotRunning(CtrlConnection& connection);

    // Formats one reply line as printf does (at most 2045 bytes of text) and queues it with CR LF.
    void reply(CtrlConnection& connection, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Queues text unchanged, whatever its length.
    void sendRaw(CtrlConnection& connection, const char* text);
    // Runs task on a thread of its own with a controller (waited for as WaitedController does); its
    // result is sent as the reply line once it is done, and the connection's next line waits for it.
    // But for a delay, a controller without a driver gets the error reply instead.
    void runWaiting(CtrlConnection& connection, std::function<std::string(QorControl&)> task,
                    CtrlWorkKind kind = CtrlWorkKind::kMove);

    // The argument readers: the words of the line being dispatched after the command word.
    const char* nextToken();
    bool nextInt(int& value);
    bool nextDouble(double& value);
    // Starts the split of a line and returns its first word, or none.
    const char* firstToken(char* line);

    // Handlers of the command table.
    void help(CtrlConnection& connection);
    void lock(CtrlConnection& connection);
    void unlock(CtrlConnection& connection);
    // Rows whose commands are not served yet.
    void notServed(CtrlConnection& connection);
    // The preferences and the controller rebuilt on the GTK thread (ctrl_reload_command.cpp).
    void reloadCtrlConfig(CtrlConnection& connection);

    // The status and drive commands (ctrl_status_commands.cpp).
    void reset(CtrlConnection& connection);
    void enable(CtrlConnection& connection);
    void disable(CtrlConnection& connection);
    void reEnableDrives(CtrlConnection& connection);
    void checkDrivesEnabled(CtrlConnection& connection);
    void getStatus(CtrlConnection& connection);
    void getEmergency(CtrlConnection& connection);
    void readAlarms(CtrlConnection& connection);
    void isHoming(CtrlConnection& connection);
    void getPosition(CtrlConnection& connection);
    void getPosition6D(CtrlConnection& connection);
    void getInstantSpeed(CtrlConnection& connection);
    // The motion commands (ctrl_motion_commands.cpp, ctrl_path_commands.cpp).
    void moveHome(CtrlConnection& connection);
    void moveTo(CtrlConnection& connection);
    void moveTo6D(CtrlConnection& connection);
    void arcTo(CtrlConnection& connection);
    void polyline(CtrlConnection& connection);
    void polyline6D(CtrlConnection& connection);
    void scanLine(CtrlConnection& connection);
    void delay(CtrlConnection& connection);
    void setRelativeSpeed(CtrlConnection& connection);
    void getRelativeSpeed(CtrlConnection& connection);
    void getMaximumSpeed(CtrlConnection& connection);
    // The sensor searches (ctrl_sensor_commands.cpp).
    void locateSensor(CtrlConnection& connection);
    void locateSensorAlongAxis(CtrlConnection& connection);
    void moveToSensor(CtrlConnection& connection);
    // The next number as nextDouble reads it, for coordinates and speeds: a word that reads as no
    // finite number ("nan", "inf") leaves value unchanged.
    enum class Number { kRead, kMissing, kNotFinite };
    Number nextNumber(double& value);
    // Three finite numbers as X, Y, Z; false when one is missing or not finite.
    bool nextPoint(point3d& point);

    // The input and output commands (ctrl_io_commands.cpp).
    void readDigitalInput(CtrlConnection& connection);
    void readDigitalInputs(CtrlConnection& connection);
    void waitDigitalInput(CtrlConnection& connection);
    void readAnalogInput(CtrlConnection& connection);
    void readAnalogInputs(CtrlConnection& connection);
    void readSpindleCurrent(CtrlConnection& connection);
    void digitalOutput(CtrlConnection& connection);
    void digitalOutputs(CtrlConnection& connection);
    void checkOutput(CtrlConnection& connection);
    void readKeyboard(CtrlConnection& connection);
    void waitKey(CtrlConnection& connection);
    // The tool, head and intensity commands (ctrl_tool_commands.cpp).
    void selectTool(CtrlConnection& connection);
    void enableTool(CtrlConnection& connection);
    void disableTool(CtrlConnection& connection);
    void getSelectedTool(CtrlConnection& connection);
    void setToolOrientation(CtrlConnection& connection);
    void getToolOrientation(CtrlConnection& connection);
    void headUp(CtrlConnection& connection);
    void headDown(CtrlConnection& connection);
    void headStatus(CtrlConnection& connection);
    void getToolIntensityInfo(CtrlConnection& connection);
    void getToolIntensity(CtrlConnection& connection);
    void setToolIntensity(CtrlConnection& connection);
    void getLoadedTool(CtrlConnection& connection);
    void loadTool(CtrlConnection& connection);
    // The variable commands (ctrl_vars_commands.cpp).
    void setLogicVars(CtrlConnection& connection);
    void readLogicVars(CtrlConnection& connection);
    void setLogicVar(CtrlConnection& connection);
    void readLogicVar(CtrlConnection& connection);
    void setNumericVars(CtrlConnection& connection);
    void readNumericVars(CtrlConnection& connection);
    void setNumericVar(CtrlConnection& connection);
    void readNumericVar(CtrlConnection& connection);
    // The coordinate-system, workpiece and limit commands (ctrl_coords_commands.cpp).
    void getCoordsysOrigin(CtrlConnection& connection);
    void setCoordsysOrigin(CtrlConnection& connection);
    void moveCoordsysOrigin(CtrlConnection& connection);
    void setWorkpieceWP(CtrlConnection& connection);
    void getLimits(CtrlConnection& connection);

    // The job commands (ctrl_job_commands.cpp).
    void getJobName(CtrlConnection& connection);
    void getJobMaterialThickness(CtrlConnection& connection);
    void getJobMaterialType(CtrlConnection& connection);
    void getJobProgress(CtrlConnection& connection);
    void getJobNLines(CtrlConnection& connection);
    void getJobLine(CtrlConnection& connection);
    void getPageOffset(CtrlConnection& connection);
    void isExecutingJob(CtrlConnection& connection);
    void pauseJob(CtrlConnection& connection);
    void continueJob(CtrlConnection& connection);
    void stopJob(CtrlConnection& connection);
    void emergencyStop(CtrlConnection& connection);
    // The polyline replies (ctrl_polyline_reply.cpp): a program's preview line as it is, with the
    // line number asked for; a job line filtered on a copy, the job's own points left alone.
    void sendPreviewPolyline(CtrlConnection& connection, const PreviewPolyline& polyline, int lineNumber);
    void sendJobPolyline(CtrlConnection& connection, const Polyline& polyline);
    // Queues text unchanged, taking its buffer over when nothing else waits to be sent.
    void sendRaw(CtrlConnection& connection, std::string&& text);

    // The shared working areas of the master head (ctrl_shared_areas.cpp), safe from any thread.
    bool allocateSharedWorkingArea(int n, int tool, const point3d& point, point3d& minimum, point3d& maximum);
    int countSharedWorkingAreas() const;
    bool readSharedWorkingArea(int n, int& tool, point3d& point, point3d& minimum, point3d& maximum) const;
    // The outline a head sent for area n, or none; kept alive by the caller while it draws it.
    std::shared_ptr<const Polyline> sharedWorkingAreaBorder(int n) const;
    void defineSharedWorkingAreaBorder(int n, std::shared_ptr<const Polyline> border);
    // The area commands (ctrl_shared_area_commands.cpp).
    void requestSharedWorkingArea(CtrlConnection& connection);
    void getSharedWorkingArea(CtrlConnection& connection);
    void getNRegisteredSharedWorkingAreas(CtrlConnection& connection);
    void setSharedWorkingAreaBorder(CtrlConnection& connection);
    void requestJobShare(CtrlConnection& connection);
    void getNextSharedWorkingAreaPolyline(CtrlConnection& connection);
    void markPolylineDone(CtrlConnection& connection);
    void checkPolylineDone(CtrlConnection& connection);
    void waitingSharedWorkingAreas(CtrlConnection& connection);
    // The job loading and start commands (job_request.cpp): openJobFile serves the rows openJobFile
    // and downloadServerJob on the server's thread, and startJob on the GTK thread.
    void openJobFile(CtrlConnection& connection);
    void queueJobCommand(CtrlConnection& connection);
    // The GUI inspection and remote operation commands (gui_inspect.cpp).
    void getOpenDialogs(CtrlConnection& connection);
    void getFormValues(CtrlConnection& connection);
    void setFormValues(CtrlConnection& connection);
    void executeGUICallback(CtrlConnection& connection);
    void mouseEvent(CtrlConnection& connection);
    void getSelectedLines(CtrlConnection& connection);
    void dumpCNCActions(CtrlConnection& connection);

  private:
    struct Account {
        char user[kAccountText];
        char password[kAccountText];
    };

    bool openListener(int port, const char* bindAddress);
    void openLog();
    void logLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void pollOnce();
    int pollTimeout() const;
    void serveSlot(int slot, short events);
    void serveRounds();
    bool serveRound();
    void receive(CtrlConnection& connection);
    bool nextLine(const CtrlConnection& connection, size_t& length, size_t& consumed) const;
    bool lineWaitsForWork(const char* line, size_t length) const;
    static const CtrlCommand* commandOfLine(const char* line, size_t length);
    bool hasLine(const CtrlConnection& connection) const;
    bool watchesForLeaving(const CtrlConnection& connection) const;
    void serveEmergencyStops();
    bool lineReady(const CtrlConnection& connection) const;
    void serveNextLine(CtrlConnection& connection);
    void dispatchCopy(CtrlConnection& connection, const char* begin, size_t length);
    void answerFinishedWork();
    // Ends a waiting command early: its wait ends at once, and a move is stopped as emergencyStop stops it.
    void endWork(CtrlWaitingWork& work);
    void endAllWorks();
    bool mayEvict(const CtrlConnection& connection, int64_t now) const;
    int evictionVictim() const;
    bool mayTakeNewcomer() const;
    std::optional<int> oldestOfCappedAddress(const CtrlConnection& newcomer) const;
    int placeOf(const CtrlConnection& newcomer) const;
    void welcomeNewcomers();
    void queue(CtrlConnection& connection, const char* text, size_t length);
    void flush(CtrlConnection& connection);
    bool sendWhatFits(CtrlConnection& connection);
    // Sends what the socket takes now and applies the bound of unsent replies.
    void sendQueued(CtrlConnection& connection);
    void freeClosedSlots();
    void closeSocketOf(CtrlConnection& connection);
    void closeSilentLogins();
    bool handleSessionWord(CtrlConnection& connection, const char* word);
    void userCommand(CtrlConnection& connection);
    const char* holderName() const;
    int64_t nowMs() const;
    void setJobPaused(CtrlConnection& connection, bool paused);
    // moveTo6D's "DontWait": takes the machine for work, marks it running and posts the move's worker
    // with both.
    void startMoveWorker(CtrlConnection& connection, const PathPoint& target);
    std::shared_ptr<Job> jobForLineCommand(CtrlConnection& connection, int& id);

    std::atomic<bool> stop_{false};
    bool in_pass_ = false;  // replies wait for the end of the pass, to go out together
    size_t pass_reply_bytes_ = 0;
    int port_ = 0;
    int listener_ = -1;
    std::shared_ptr<const int>
        wake_;  // an eventfd a finished waiting command writes to, so its reply goes out at once
    // Counted by the commands' threads, which may outlive the server.
    std::shared_ptr<std::atomic<int>> waits_begun_ = std::make_shared<std::atomic<int>>(0);
    std::vector<std::shared_ptr<CtrlWaitingWork>> works_;  // running, whether their client stayed
    std::unique_ptr<CtrlConnection> connections_[kMaxConnections];
    // Accepted, not yet welcomed, in the order they came: they wait for a place. Taken out of the listen
    // queue so that it never fills: strangers who reconnect at once would take every place that frees
    // in it, and a good client's connection attempts, retried ever more slowly, would find none.
    std::vector<std::unique_ptr<CtrlConnection>> newcomers_;
    CtrlConnection* lock_holder_ = nullptr;
    int next_slot_ = 0;       // where the next round of lines begins
    std::vector<char> line_;  // the line being dispatched, split in place
    char* split_next_ = nullptr;
    Account accounts_[kAccounts]{};
    char allow_addr_[kRuleText]{};
    char allow_mask_[kRuleText]{};
    char deny_addr_[kRuleText]{};
    char deny_mask_[kRuleText]{};
    bool allow_first_ = false;
    std::string log_path_;
    bool log_requests_ = false;
    std::unique_ptr<CtrlRequestLog> log_;
    CtrlLoginGuard login_guard_;
    static constexpr int kSharedAreas = 2;
    SharedWorkingArea shared_areas_[kSharedAreas];
    mutable std::mutex shared_areas_mutex_;
    std::vector<point3d> filter_points_;  // the job line being filtered, kept for the next reply
    // readSpindleCurrent's last reading and the whole second of the clock in use it was taken in.
    double spindle_current_ = 0;
    std::optional<int64_t> spindle_current_second_;
    // executeGUICallback's press memory and mouseEvent's event record, kept between commands.
    RemotePressMemory press_memory_;
    RemotePointerEvent pointer_event_;
};

// The second welcome line and the second line of the help: it names the maker, by which the protocol
// client knows the server.
extern const char kCtrlMakerLine[];

// The server of the running program, none while there is none.
extern std::atomic<CtrlServer*> g_command_server;

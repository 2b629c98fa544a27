/*
 * Connects the program's accessible tree to the AT-SPI accessibility bus, so that screen readers
 * can read it, act on it and hear of its changes. The exported function at the end picks a bus
 * address from the environment and creates the bridge, which is then driven by Dispatch on the
 * program's thread. Connecting is a chain of asynchronous calls, each started by the answer to the
 * one before; a directly given address skips the session bus steps. Once attached, two flows share
 * tree_: incoming calls are resolved from object path to node and answered with a GVariant, and
 * the changes Refresh reports go out as signals. The asynchronous work belongs to one private GLib
 * main context, which has to be the thread's default whenever a call is started or an object
 * registered.
 */
#include "lyth/platform/atspi/AtSpiBridge.h"

#include <atspi/atspi-constants.h>
#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lyth/platform/base/Version.h"

namespace lyth {

namespace {

// Ends with a slash, because Path appends the decimal id directly and NodeAt takes whatever
// follows as the id. The subtree registered in Attach is this same path without the slash; the two
// must change together.
constexpr char kPathPrefix[] = "/org/a11y/atspi/accessible/";
constexpr char kEventObject[] = "org.a11y.atspi.Event.Object";
constexpr char kEventFocus[] = "org.a11y.atspi.Event.Focus";
constexpr char kEventWindow[] = "org.a11y.atspi.Event.Window";
constexpr char kAccessible[] = "org.a11y.atspi.Accessible";
constexpr char kComponent[] = "org.a11y.atspi.Component";
constexpr char kAction[] = "org.a11y.atspi.Action";
constexpr char kApplicationIface[] = "org.a11y.atspi.Application";
// How long the loop may sleep while requests from the bus wait, on a backend that cannot wait on
// the context's wake-up descriptor: they arrive on GDBus's own thread and are answered on the
// program's thread, in Dispatch.
constexpr int kWaitLimitMs = 20;

// Parsed once in StartLooking. GDBus checks a call's arguments against these signatures before it
// reaches MethodCall, which is why the handlers unpack Parameters without testing its type. A
// method added to a handler has to be declared here too, and the interface names must equal the
// constants above, since Introspect looks them up by name.
const char kIntrospection[] = R"xml(<node>
<interface name="org.a11y.atspi.Accessible">
  <property name="Name" type="s" access="read"/>
  <property name="Description" type="s" access="read"/>
  <property name="Parent" type="(so)" access="read"/>
  <property name="ChildCount" type="i" access="read"/>
  <property name="Locale" type="s" access="read"/>
  <property name="AccessibleId" type="s" access="read"/>
  <method name="GetChildAtIndex"><arg direction="in" type="i"/><arg direction="out" type="(so)"/></method>
  <method name="GetChildren"><arg direction="out" type="a(so)"/></method>
  <method name="GetIndexInParent"><arg direction="out" type="i"/></method>
  <method name="GetRelationSet"><arg direction="out" type="a(ua(so))"/></method>
  <method name="GetRole"><arg direction="out" type="u"/></method>
  <method name="GetRoleName"><arg direction="out" type="s"/></method>
  <method name="GetLocalizedRoleName"><arg direction="out" type="s"/></method>
  <method name="GetState"><arg direction="out" type="au"/></method>
  <method name="GetAttributes"><arg direction="out" type="a{ss}"/></method>
  <method name="GetApplication"><arg direction="out" type="(so)"/></method>
  <method name="GetInterfaces"><arg direction="out" type="as"/></method>
</interface>
<interface name="org.a11y.atspi.Component">
  <method name="Contains"><arg direction="in" type="i"/><arg direction="in" type="i"/><arg direction="in" type="u"/><arg direction="out" type="b"/></method>
  <method name="GetAccessibleAtPoint"><arg direction="in" type="i"/><arg direction="in" type="i"/><arg direction="in" type="u"/><arg direction="out" type="(so)"/></method>
  <method name="GetExtents"><arg direction="in" type="u"/><arg direction="out" type="(iiii)"/></method>
  <method name="GetPosition"><arg direction="in" type="u"/><arg direction="out" type="i"/><arg direction="out" type="i"/></method>
  <method name="GetSize"><arg direction="out" type="i"/><arg direction="out" type="i"/></method>
  <method name="GetLayer"><arg direction="out" type="u"/></method>
  <method name="GetMDIZOrder"><arg direction="out" type="n"/></method>
  <method name="GrabFocus"><arg direction="out" type="b"/></method>
  <method name="GetAlpha"><arg direction="out" type="d"/></method>
</interface>
<interface name="org.a11y.atspi.Action">
  <property name="NActions" type="i" access="read"/>
  <method name="GetDescription"><arg direction="in" type="i"/><arg direction="out" type="s"/></method>
  <method name="GetName"><arg direction="in" type="i"/><arg direction="out" type="s"/></method>
  <method name="GetLocalizedName"><arg direction="in" type="i"/><arg direction="out" type="s"/></method>
  <method name="GetKeyBinding"><arg direction="in" type="i"/><arg direction="out" type="s"/></method>
  <method name="GetActions"><arg direction="out" type="a(sss)"/></method>
  <method name="DoAction"><arg direction="in" type="i"/><arg direction="out" type="b"/></method>
</interface>
<interface name="org.a11y.atspi.Cache">
  <method name="GetItems"><arg direction="out" type="a((so)(so)(so)iiassusau)"/></method>
</interface>
<interface name="org.a11y.atspi.Application">
  <property name="ToolkitName" type="s" access="read"/>
  <property name="Version" type="s" access="read"/>
  <property name="AtspiVersion" type="s" access="read"/>
  <property name="Id" type="i" access="readwrite"/>
  <method name="GetLocale"><arg direction="in" type="u"/><arg direction="out" type="s"/></method>
</interface>
</node>)xml";

// Maps the program's role to the bus's. Filler leaves the switch and shares the final return with
// a value outside the enumeration, so the result is a usable role in either case.
AtspiRole RoleOf(TAccessibleRole Role) {
  switch (Role) {
    case TAccessibleRole::Application:
      return ATSPI_ROLE_APPLICATION;
    case TAccessibleRole::Frame:
      return ATSPI_ROLE_FRAME;
    case TAccessibleRole::Panel:
      return ATSPI_ROLE_PANEL;
    case TAccessibleRole::PushButton:
      return ATSPI_ROLE_PUSH_BUTTON;
    case TAccessibleRole::CheckBox:
      return ATSPI_ROLE_CHECK_BOX;
    case TAccessibleRole::RadioButton:
      return ATSPI_ROLE_RADIO_BUTTON;
    case TAccessibleRole::Label:
      return ATSPI_ROLE_LABEL;
    case TAccessibleRole::TitleBar:
      return ATSPI_ROLE_TITLE_BAR;
    case TAccessibleRole::ToolTip:
      return ATSPI_ROLE_TOOL_TIP;
    case TAccessibleRole::Filler:
      break;
  }
  return ATSPI_ROLE_FILLER;
}

// One row ties the program's state to its number on the bus and to the word used in change
// signals.
struct TStateName {
  TAccessibleState State;
  AtspiStateType Bus;
  const char* Name;  // the event's detail
};
// Read by both GetState and Emit, so a state without a row here is neither reported nor signalled.
// The bus numbers must stay below 64, because GetState packs them into two 32-bit words.
constexpr TStateName kStates[] = {
    {asEnabled, ATSPI_STATE_ENABLED, "enabled"},
    {asSensitive, ATSPI_STATE_SENSITIVE, "sensitive"},
    {asVisible, ATSPI_STATE_VISIBLE, "visible"},
    {asShowing, ATSPI_STATE_SHOWING, "showing"},
    {asFocusable, ATSPI_STATE_FOCUSABLE, "focusable"},
    {asFocused, ATSPI_STATE_FOCUSED, "focused"},
    {asCheckable, ATSPI_STATE_CHECKABLE, "checkable"},
    {asChecked, ATSPI_STATE_CHECKED, "checked"},
    {asActive, ATSPI_STATE_ACTIVE, "active"},
};

// Makes Context the thread's default for the scope: GDBus answers calls made, and dispatches the
// objects registered, there.
class TOnContext {
 public:
  // The pushing thread has to own the context or be able to acquire it; the bridge's constructor
  // has already acquired it for this thread.
  explicit TOnContext(GMainContext* Context) : context_(Context) {
    g_main_context_push_thread_default(context_);
  }
  // GLib keeps the defaults as a stack and expects the one popped to be on top, so these objects
  // must end in the reverse order of their creation, as scoped locals do.
  ~TOnContext() { g_main_context_pop_thread_default(context_); }
  // A copy would pop the context a second time.
  TOnContext(const TOnContext&) = delete;
  TOnContext& operator=(const TOnContext&) = delete;

 private:
  // Borrowed from the bridge, which outlives the scopes that use it.
  GMainContext* context_;
};

// Moves from looking for the bus to being attached (bus_ set), or to having given up (gone_ set).
// The creating thread owns the context, so Dispatch and the destructor belong on that same thread.
// Callbacks receive the bridge as a plain pointer, which is why the destructor cancels and drains
// the context before the members go.
class TAtSpiBridge final : public TAccessibilityBridge {
 public:
  // A bridge that looks for the accessibility bus on its own context: at Address when one is
  // given, else through the session bus at SessionAddress. The look starts at the second
  // Dispatch, once the loop's first round has painted the first frame, and nothing waits for the
  // bus: each step runs when its answer has come, in Dispatch.
  TAtSpiBridge(std::unique_ptr<TAccessibleSource> Tree, std::string Address,
               std::string SessionAddress)
      : context_(g_main_context_new()),
        tree_(std::move(Tree)),
        cancel_(g_cancellable_new()),
        address_(std::move(Address)),
        sessionAddress_(std::move(SessionAddress)) {
    // Owned by this thread for the bridge's life, the context signals its wake-up descriptor
    // whenever GDBus's thread gives it work: the loop waits on that instead of waking now and
    // then.
    g_main_context_acquire(context_);
    // GLib has no call that simply returns the wake-up descriptor, so one polling round is walked
    // through by hand without polling: prepare, query the descriptors, then check to close the
    // round.
    gint priority = 0, timeout = 0;
    GPollFD fds[4];
    g_main_context_prepare(context_, &priority);
    const gint n = g_main_context_query(context_, priority, &timeout, fds, 4);
    g_main_context_check(context_, priority, fds, std::min(n, 4));
    // The query returns the number of descriptors needed, which can exceed the array, hence the
    // limit of 4. The first readable one is taken; on a context just created, with no sources
    // attached, that is its own wake-up descriptor. If none is found, wakeFd_ stays -1.
    for (gint i = 0; i < std::min(n, 4) && wakeFd_ < 0; ++i)
      if (fds[i].events & G_IO_IN) wakeFd_ = fds[i].fd;
    // Stand for the desktop until the registry's answer arrives in Embedded, so that ParentRef has
    // a valid reference to give for the root from the start.
    desktopName_ = ATSPI_DBUS_NAME_REGISTRY;
    desktopPath_ = ATSPI_DBUS_PATH_ROOT;
  }

  ~TAtSpiBridge() override {
    // Comes first, so that steps still under way end with a cancelled error, on which Failed
    // leaves the bridge alone.
    g_cancellable_cancel(cancel_);
    if (bus_) {
      // A registration id of 0 means nothing was registered. Both registrations carry this bridge
      // as user data, so they have to go before it does.
      if (subtree_) g_dbus_connection_unregister_subtree(bus_, subtree_);
      if (cache_) g_dbus_connection_unregister_object(bus_, cache_);
      // Pushes out signals still queued, which closing straight away could lose.
      g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
      g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    }
    if (session_) g_dbus_connection_close_sync(session_, nullptr, nullptr);
    // The cancelled steps and the closing report to the context: let them run, then free it all.
    while (g_main_context_iteration(context_, FALSE)) {
    }
    // Released only after the context has run, since the callbacks just drained may still use the
    // connections.
    if (bus_) g_object_unref(bus_);
    if (session_) g_object_unref(session_);
    g_object_unref(cancel_);
    if (info_) g_dbus_node_info_unref(info_);
    while (g_main_context_iteration(context_, FALSE)) {
    }
    // Undoes the constructor's acquire and has to come from the owning thread, before the last
    // reference is dropped.
    g_main_context_release(context_);
    g_main_context_unref(context_);
  }

  // Returns true when something was done or is still to be done at once. The first call only
  // counts: rounds_ goes from 0 to 1 and the result is true, so that a second round follows. The
  // second takes rounds_ to 2 and starts the look. From the third on, the context and the tree are
  // served.
  bool Dispatch() override {
    // The first round of the loop paints the first frame; the look starts in the next one.
    if (rounds_ < 2 && ++rounds_ == 2) {
      StartLooking();
      return true;
    }
    if (rounds_ < 2) return true;
    bool any = false;
    // Does not block, and stops after 256 iterations so that a client sending calls without pause
    // cannot keep the program from its own work. What is left waits for the next round, which the
    // true result asks for.
    for (int i = 0; i < 256 && g_main_context_iteration(context_, FALSE); ++i) any = true;
    // Without a bus there is nobody to tell, so the cost of refreshing the tree is spared.
    if (!bus_) return any;
    // Runs after the incoming calls, so a change caused by a call answered above, such as a moved
    // focus, can be signalled in the same round.
    for (const TAccessibleEvent& e : tree_->Refresh()) {
      Emit(e);
      any = true;
    }
    return any;
  }

  int WakeFd() override { return wakeFd_; }
  // Where the backend cannot wait on WakeFd: while it looks for the bus, and once it is on one;
  // without a bus nothing is waited for.
  int WaitLimitMs() override { return gone_ ? -1 : kWaitLimitMs; }

 private:
  // The message bus flag makes GDBus say hello to the bus and receive a unique name. Attach copies
  // that name into a string and each reference handed out carries it, so the flag cannot be
  // dropped.
  static constexpr GDBusConnectionFlags kBusFlags =
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);

  // ------------------------------------------------------------------------------------------
  // Looking for the bus

  void StartLooking() {
    // Has to be ready before Attach, which looks up the cache interface in it, and before
    // Introspect can be called.
    info_ = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    tree_->Refresh();
    const TOnContext on(context_);
    // A given accessibility bus address leads straight to BusConnected. Otherwise the route is
    // SessionConnected, GotAddress and then BusConnected.
    if (!address_.empty())
      g_dbus_connection_new_for_address(address_.c_str(), kBusFlags, nullptr, cancel_,
                                        &BusConnected, this);
    else
      g_dbus_connection_new_for_address(sessionAddress_.c_str(), kBusFlags, nullptr, cancel_,
                                        &SessionConnected, this);
  }

  // A step's answer: false (and the error freed) when the bridge is gone (cancelled) or there is
  // no bus, which it then gives up.
  static bool Failed(GError* Error, gpointer Self) {
    // Takes over Error and returns true when there was one, which tells the caller to stop. A
    // cancelled step leaves Self untouched; any other error sets gone_, after which WaitLimitMs
    // returns -1 and the loop is no longer woken for the bridge's sake.
    if (!Error) return false;
    const bool cancelled = g_error_matches(Error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_error_free(Error);
    if (!cancelled) static_cast<TAtSpiBridge*>(Self)->gone_ = true;
    return true;
  }

  static void SessionConnected(GObject*, GAsyncResult* Result, gpointer Self) {
    GError* error = nullptr;
    GDBusConnection* session = g_dbus_connection_new_for_address_finish(Result, &error);
    if (Failed(error, Self)) return;
    auto* self = static_cast<TAtSpiBridge*>(Self);
    // Kept in the bridge so that the destructor closes and releases it.
    self->session_ = session;
    // Asked without starting it: a session without the accessibility bus stays without one.
    const TOnContext on(self->context_);
    // The answer must be a single string, otherwise GDBus reports an error and Failed gives up.
    // The limit of 2000 milliseconds bounds the wait for a session that does not reply; the
    // program itself is not blocked meanwhile.
    g_dbus_connection_call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                           nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000,
                           self->cancel_, &GotAddress, Self);
  }

  static void GotAddress(GObject* Source, GAsyncResult* Result, gpointer Self) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(Source), Result, &error);
    if (Failed(error, Self)) return;
    auto* self = static_cast<TAtSpiBridge*>(Self);
    const gchar* address = nullptr;
    // The ampersand makes address point into reply instead of copying it, so reply is released
    // only after the connection call has been made.
    g_variant_get(reply, "(&s)", &address);
    const TOnContext on(self->context_);
    g_dbus_connection_new_for_address(address, kBusFlags, nullptr, self->cancel_, &BusConnected,
                                      Self);
    g_variant_unref(reply);
  }

  // Both routes end here, with the address taken from the environment or from the session bus.
  static void BusConnected(GObject*, GAsyncResult* Result, gpointer Self) {
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_finish(Result, &error);
    if (Failed(error, Self)) return;
    static_cast<TAtSpiBridge*>(Self)->Attach(bus);
  }

  // On the bus: the objects are offered and the program registers with the registry.
  void Attach(GDBusConnection* Bus) {
    const TOnContext on(context_);
    // From here on Dispatch refreshes the tree and emits events, and the destructor has a
    // connection to close.
    bus_ = Bus;
    // A program that goes on when the accessibility bus goes away.
    g_dbus_connection_set_exit_on_close(bus_, FALSE);
    // Needed before anything is registered, because the references in answers and signals are
    // built from it.
    unique_ = g_dbus_connection_get_unique_name(bus_);
    // The events returned are dropped here, unlike in Dispatch: the program is not registered yet,
    // and clients will read the tree as it stands.
    tree_->Refresh();
    // Static because the callback table has to stay valid while the subtree is registered.
    static const GDBusSubtreeVTable subtree = {&Enumerate, &Introspect, &DispatchSubtree, {}};
    // One registration covers the whole tree, so objects need not be registered and unregistered
    // as controls come and go. The flag is required because Enumerate lists no children: without
    // it GDBus would refuse calls to nodes that were not listed.
    subtree_ = g_dbus_connection_register_subtree(
        bus_, "/org/a11y/atspi/accessible", &subtree,
        G_DBUS_SUBTREE_FLAGS_DISPATCH_TO_UNENUMERATED_NODES, this, nullptr, nullptr);
    // The cache clients may read everything from at once: the bridge offers none, so that they
    // ask each object.
    static const GDBusInterfaceVTable cache = {&CacheCall, nullptr, nullptr, {}};
    cache_ = g_dbus_connection_register_object(
        bus_, "/org/a11y/atspi/cache",
        g_dbus_node_info_lookup_interface(info_, "org.a11y.atspi.Cache"), &cache, this, nullptr,
        nullptr);
    // The registry makes the program a child of the desktop and answers with the desktop.
    g_dbus_connection_call(
        bus_, ATSPI_DBUS_NAME_REGISTRY, ATSPI_DBUS_PATH_ROOT, ATSPI_DBUS_INTERFACE_SOCKET, "Embed",
        g_variant_new("((so))", unique_.c_str(), ATSPI_DBUS_PATH_ROOT), G_VARIANT_TYPE("((so))"),
        G_DBUS_CALL_FLAGS_NONE, -1, cancel_, &Embedded, this);
  }

  // ------------------------------------------------------------------------------------------
  // Objects and references

  std::string Path(std::uint32_t Id) const {
    // Id 0 is the application itself and has a fixed path. Id 17 becomes
    // /org/a11y/atspi/accessible/17; NodeAt is the reverse.
    return Id == 0 ? std::string(ATSPI_DBUS_PATH_ROOT) : kPathPrefix + std::to_string(Id);
  }
  // A reference is the pair of bus name and object path. The strings are copied into the variant,
  // so the temporary from Path may end with the statement.
  GVariant* Ref(std::uint32_t Id) const {
    return g_variant_new("(so)", unique_.c_str(), Path(Id).c_str());
  }
  // The answer for "no such object", where the signature still demands a reference.
  GVariant* NullRef() const { return g_variant_new("(so)", unique_.c_str(), ATSPI_DBUS_PATH_NULL); }
  // The root's parent is the desktop, an object of another program, so its bus name differs from
  // the unique name that Ref uses.
  GVariant* ParentRef(const TAccessibleNode& Node) const {
    if (Node.Id == 0) return g_variant_new("(so)", desktopName_.c_str(), desktopPath_.c_str());
    return Ref(Node.Parent);
  }
  // The object a path names, or nullptr.
  const TAccessibleNode* NodeAt(const char* ObjectPath) const {
    const std::string path = ObjectPath;
    // Tested first because the root's path also begins with the prefix, and its tail is not a
    // number.
    if (path == ATSPI_DBUS_PATH_ROOT) return tree_->Find(0);
    const std::string prefix = kPathPrefix;
    if (path.compare(0, prefix.size(), prefix) != 0) return nullptr;
    const std::string tail = path.substr(prefix.size());
    // Paths come from other programs. Nine digits give at most 999999999, which fits 32 bits, so
    // with the digit test std::stoul can neither throw nor be cut short by the conversion.
    if (tail.empty() || tail.size() > 9 ||
        !std::all_of(tail.begin(), tail.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return nullptr;
    return tree_->Find(std::uint32_t(std::stoul(tail)));
  }
  // Its role, name, states and extents as they are now, not as the last snapshot had them.
  TAccessibleInfo InfoOf(const TAccessibleNode& Node, TRect* Extents = nullptr) const {
    TAccessibleInfo info = Node.Info;
    TRect extents = Node.Extents;
    // The copies start with the snapshot's values and are handed to the tree to bring up to date;
    // the node itself stays as Refresh left it.
    tree_->Current(Node.Id, info, extents);
    if (Extents) *Extents = extents;
    return info;
  }
  // Where on the screen the coordinates asked for start: the screen's, the top-level window's or
  // the parent's.
  TPoint OriginIn(const TAccessibleNode& Node, guint32 Coords) const {
    if (Coords == ATSPI_COORD_TYPE_SCREEN || Node.Id == 0) return {0, 0};
    const TAccessibleNode* base = tree_->Find(Node.Parent);
    // Climbs until the parent is the root. With node 9 in panel 5 in window 2, base starts at 5,
    // moves to 2 because 5's parent is not 0, and stops there. For parent coordinates the loop is
    // skipped and base stays 5.
    if (Coords == ATSPI_COORD_TYPE_WINDOW)
      while (base && base->Id != 0 && base->Parent != 0) base = tree_->Find(base->Parent);
    // A missing ancestor or the root itself has no origin of its own, so the coordinates stay
    // those of the screen.
    if (!base || base->Id == 0) return {0, 0};
    TRect b;
    InfoOf(*base, &b);
    return {b.Left, b.Top};
  }
  // The extents in the coordinates asked for (OriginIn).
  TRect ExtentsIn(const TAccessibleNode& Node, guint32 Coords) const {
    TRect r;
    InfoOf(Node, &r);
    const TPoint origin = OriginIn(Node, Coords);
    // Shifts all four edges alike, so the size is kept: Left 120 and Right 180 in a parent at 100
    // give 20 and 80, still 60 wide.
    return {r.Left - origin.X, r.Top - origin.Y, r.Right - origin.X, r.Bottom - origin.Y};
  }
  // Used for introspection, for dispatch and for GetInterfaces, so what a client is told matches
  // what it can call. The root stands for the application and gets no Component; Action appears
  // only on nodes with at least one action.
  std::vector<const char*> Interfaces(const TAccessibleNode& Node) const {
    std::vector<const char*> out = {kAccessible};
    if (Node.Id == 0) {
      out.push_back(kApplicationIface);
      return out;
    }
    out.push_back(kComponent);
    if (!Node.Info.Actions.empty()) out.push_back(kAction);
    return out;
  }

  // ------------------------------------------------------------------------------------------
  // The subtree of objects

  static gchar** Enumerate(GDBusConnection*, const gchar*, const gchar*, gpointer) {
    // An empty list ended by a null pointer, which GDBus frees.
    return g_new0(gchar*, 1);  // every object is dispatched as it is asked for
  }
  // The subtree's callbacks get the node's name below the subtree, and a path that is the
  // subtree's own (introspection) or already the object's (method calls).
  const TAccessibleNode* NodeBelow(const gchar* Path, const gchar* Node) const {
    // No name is passed for the subtree's own path, which is not an object of the tree.
    if (!Node) return nullptr;
    const std::string path = Path, tail = std::string("/") + Node;
    // For node 17, a path already ending in /17 is tried as it is; otherwise the name is appended,
    // so .../accessible with 17 gives .../accessible/17. The appended form is also the fallback
    // when the first lookup finds nothing.
    if (path.size() > tail.size() &&
        path.compare(path.size() - tail.size(), tail.size(), tail) == 0)
      if (const TAccessibleNode* node = NodeAt(Path)) return node;
    return NodeAt((path + tail).c_str());
  }
  static GDBusInterfaceInfo** Introspect(GDBusConnection*, const gchar*, const gchar* ObjectPath,
                                         const gchar* Node, gpointer Self) {
    auto* self = static_cast<TAtSpiBridge*>(Self);
    const TAccessibleNode* node = self->NodeBelow(ObjectPath, Node);
    if (!node) return nullptr;
    const std::vector<const char*> names = self->Interfaces(*node);
    // One extra zeroed slot ends the array. GDBus releases the array and each entry, hence a new
    // reference for each while info_ keeps its own.
    auto** out = g_new0(GDBusInterfaceInfo*, names.size() + 1);
    for (std::size_t i = 0; i < names.size(); ++i)
      out[i] = g_dbus_interface_info_ref(g_dbus_node_info_lookup_interface(self->info_, names[i]));
    return out;
  }
  static const GDBusInterfaceVTable* DispatchSubtree(GDBusConnection*, const gchar*,
                                                     const gchar* ObjectPath,
                                                     const gchar* Interface, const gchar* Node,
                                                     gpointer* UserData, gpointer Self) {
    auto* self = static_cast<TAtSpiBridge*>(Self);
    const TAccessibleNode* node = self->NodeBelow(ObjectPath, Node);
    if (!node) return nullptr;
    const std::vector<const char*> names = self->Interfaces(*node);
    // Turns away an interface the node does not offer, such as Action on a node without actions,
    // so the handlers are not reached for it.
    if (std::none_of(names.begin(), names.end(),
                     [&](const char* n) { return std::string(n) == Interface; }))
      return nullptr;
    static const GDBusInterfaceVTable vtable = {&MethodCall, &GetProperty, &SetProperty, {}};
    *UserData = Self;
    // The bridge, not the node, goes along as user data: a node pointer could be outdated by the
    // time the call is handled, so the callbacks look the node up again by path.
    return &vtable;
  }

  static void MethodCall(GDBusConnection*, const gchar*, const gchar* ObjectPath,
                         const gchar* Interface, const gchar* Method, GVariant* Parameters,
                         GDBusMethodInvocation* Invocation, gpointer Self) {
    auto* self = static_cast<TAtSpiBridge*>(Self);
    const TAccessibleNode* node = self->NodeAt(ObjectPath);
    // A null reply covers both an object that no longer exists and a method the handlers do not
    // know. Each call is answered exactly once, with a value or an error, as GDBus expects.
    GVariant* reply = node ? self->Call(*node, Interface, Method, Parameters) : nullptr;
    if (reply)
      g_dbus_method_invocation_return_value(Invocation, reply);
    else
      g_dbus_method_invocation_return_error(Invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                            "no method %s.%s here", Interface, Method);
  }

  static void CacheCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* Method, GVariant*, GDBusMethodInvocation* Invocation,
                        gpointer) {
    // The empty array is given its full element type, because a type cannot be deduced from no
    // elements.
    if (std::string(Method) == "GetItems")
      g_dbus_method_invocation_return_value(
          Invocation, g_variant_new("(@a((so)(so)(so)iiassusau))",
                                    g_variant_new_array(G_VARIANT_TYPE("((so)(so)(so)iiassusau)"),
                                                        nullptr, 0)));
    else
      g_dbus_method_invocation_return_error(Invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                            "no method %s here", Method);
  }

  static GVariant* GetProperty(GDBusConnection*, const gchar*, const gchar* ObjectPath,
                               const gchar* Interface, const gchar* Property, GError** Error,
                               gpointer Self) {
    auto* self = static_cast<TAtSpiBridge*>(Self);
    const TAccessibleNode* node = self->NodeAt(ObjectPath);
    GVariant* value = node ? self->Property(*node, Interface, Property) : nullptr;
    // GDBus requires Error to be set whenever no value is returned.
    if (!value)
      g_set_error(Error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s.%s here",
                  Interface, Property);
    return value;
  }

  static gboolean SetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar* Interface,
                              const gchar* Property, GVariant* Value, GError** Error,
                              gpointer Self) {
    auto* self = static_cast<TAtSpiBridge*>(Self);
    // Id is the one writable property. The value is kept only so that Property can give it back.
    if (std::string(Interface) == kApplicationIface && std::string(Property) == "Id" &&
        g_variant_is_of_type(Value, G_VARIANT_TYPE_INT32)) {
      self->appId_ = g_variant_get_int32(Value);
      return TRUE;
    }
    g_set_error(Error, G_DBUS_ERROR, G_DBUS_ERROR_PROPERTY_READ_ONLY, "%s.%s is read-only",
                Interface, Property);
    return FALSE;
  }

  static void Embedded(GObject* Source, GAsyncResult* Result, gpointer Self) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(Source), Result, &error);
    if (!reply) {
      // Does not set gone_, unlike Failed: the connection stands and the objects stay offered even
      // if the registration was refused.
      g_error_free(error);  // cancelled (the bridge is gone) or refused: nothing to keep
      return;
    }
    auto* self = static_cast<TAtSpiBridge*>(Self);
    const gchar* name = nullptr;
    const gchar* path = nullptr;
    g_variant_get(reply, "((&s&o))", &name, &path);
    // The strings point into reply, so they are copied into the members before it is released.
    self->desktopName_ = name;
    self->desktopPath_ = path;
    g_variant_unref(reply);
  }

  // ------------------------------------------------------------------------------------------
  // The interfaces

  GVariant* Property(const TAccessibleNode& Node, const std::string& Interface,
                     const std::string& Name) const {
    if (Interface == kAccessible) {
      // Asked live, so a name changed since the last Refresh is already right here; ChildCount
      // below still comes from the snapshot, as do the answers of GetChildren.
      const TAccessibleInfo info = InfoOf(Node);
      if (Name == "Name") return g_variant_new_string(info.Name.c_str());
      if (Name == "Description") return g_variant_new_string(info.Description.c_str());
      if (Name == "Parent") return ParentRef(Node);
      if (Name == "ChildCount") return g_variant_new_int32(gint32(Node.Children.size()));
      if (Name == "Locale") return g_variant_new_string("");
      if (Name == "AccessibleId") return g_variant_new_string(tree_->AccessibleId(Node).c_str());
    } else if (Interface == kAction && Name == "NActions") {
      return g_variant_new_int32(gint32(Node.Info.Actions.size()));
    } else if (Interface == kApplicationIface) {
      if (Name == "ToolkitName") return g_variant_new_string("Lyth Pack");
      if (Name == "Version") return g_variant_new_string(LYTH_VERSION_STRING);
      if (Name == "AtspiVersion") return g_variant_new_string("2.1");
      if (Name == "Id") return g_variant_new_int32(appId_);
    }
    // Becomes the unknown property error in GetProperty.
    return nullptr;
  }

  // Returns a new reply tuple, or nullptr, which MethodCall turns into an error. The root reaches
  // only the first and the last interface, because DispatchSubtree filters by Interfaces.
  GVariant* Call(const TAccessibleNode& Node, const std::string& Interface,
                 const std::string& Method, GVariant* Parameters) {
    if (Interface == kAccessible) return CallAccessible(Node, Method, Parameters);
    if (Interface == kComponent) return CallComponent(Node, Method, Parameters);
    if (Interface == kAction) return CallAction(Node, Method, Parameters);
    if (Interface == kApplicationIface && Method == "GetLocale") return g_variant_new("(s)", "");
    return nullptr;
  }

  GVariant* CallAccessible(const TAccessibleNode& Node, const std::string& Method,
                           GVariant* Parameters) {
    if (Method == "GetChildAtIndex") {
      gint32 index = 0;
      g_variant_get(Parameters, "(i)", &index);
      // The index comes from the client. With 3 children, 0 to 2 are valid; -1 and 3 get the null
      // reference. The sign is tested before the cast, which would turn -1 into a huge number.
      const bool valid = index >= 0 && std::size_t(index) < Node.Children.size();
      return g_variant_new("(@(so))", valid ? Ref(Node.Children[std::size_t(index)]) : NullRef());
    }
    if (Method == "GetChildren") {
      GVariantBuilder b;
      g_variant_builder_init(&b, G_VARIANT_TYPE("a(so)"));
      for (std::uint32_t c : Node.Children) g_variant_builder_add_value(&b, Ref(c));
      return g_variant_new("(a(so))", &b);
    }
    if (Method == "GetIndexInParent") {
      // Stays -1 for the root, and for a node whose parent is not found or does not list it.
      gint32 index = -1;
      if (Node.Id != 0)
        if (const TAccessibleNode* parent = tree_->Find(Node.Parent)) {
          auto at = std::find(parent->Children.begin(), parent->Children.end(), Node.Id);
          if (at != parent->Children.end()) index = gint32(at - parent->Children.begin());
        }
      return g_variant_new("(i)", index);
    }
    if (Method == "GetRelationSet") return g_variant_new("(@a(ua(so)))", RelationsOf(Node));
    if (Method == "GetRole") return g_variant_new("(u)", guint32(RoleOf(Node.Info.Role)));
    if (Method == "GetRoleName" || Method == "GetLocalizedRoleName")
      return g_variant_new("(s)", AccessibleRoleName(Node.Info.Role));
    if (Method == "GetState") {
      const TAccessibleInfo info = InfoOf(Node);
      guint32 bits[2] = {0, 0};
      for (const TStateName& s : kStates)
        if (info.States.Contains(s.State)) bits[s.Bus / 32] |= 1u << (s.Bus % 32);
      GVariantBuilder b;
      g_variant_builder_init(&b, G_VARIANT_TYPE("au"));
      g_variant_builder_add(&b, "u", bits[0]);
      g_variant_builder_add(&b, "u", bits[1]);
      return g_variant_new("(au)", &b);
    }
    if (Method == "GetAttributes") {
      GVariantBuilder b;
      g_variant_builder_init(&b, G_VARIANT_TYPE("a{ss}"));
      g_variant_builder_add(&b, "{ss}", "toolkit", "Lyth Pack");
      return g_variant_new("(a{ss})", &b);
    }
    if (Method == "GetApplication") return g_variant_new("(@(so))", Ref(0));
    if (Method == "GetInterfaces") {
      GVariantBuilder b;
      g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
      for (const char* i : Interfaces(Node)) g_variant_builder_add(&b, "s", i);
      return g_variant_new("(as)", &b);
    }
    return nullptr;
  }

  // A tool tip describes its control, and the control is described by it.
  GVariant* RelationsOf(const TAccessibleNode& Node) const {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a(ua(so))"));
    // Adds one relation with a single target. Adding the inner builder to the outer one also ends
    // and clears it.
    auto add = [&](AtspiRelationType Type, std::uint32_t Target) {
      GVariantBuilder targets;
      g_variant_builder_init(&targets, G_VARIANT_TYPE("a(so)"));
      g_variant_builder_add_value(&targets, Ref(Target));
      g_variant_builder_add(&b, "(ua(so))", guint32(Type), &targets);
    };
    // The tip's side: it points to the node of the control it belongs to, if that control is in
    // the tree.
    if (Node.ToolTipOf) {
      if (const TAccessibleNode* of = tree_->FindControl(Node.ToolTipOf))
        add(ATSPI_RELATION_DESCRIPTION_FOR, of->Id);
    } else if (Node.Control) {
      // The control's side: tool tips are looked for among the root's direct children and matched
      // by the control they name. With no match the array is empty, which is a valid answer.
      for (std::uint32_t c : tree_->Root().Children)
        if (const TAccessibleNode* tip = tree_->Find(c); tip && tip->ToolTipOf == Node.Control)
          add(ATSPI_RELATION_DESCRIBED_BY, tip->Id);
    }
    return g_variant_builder_end(&b);
  }

  GVariant* CallComponent(const TAccessibleNode& Node, const std::string& Method,
                          GVariant* Parameters) {
    if (Method == "Contains" || Method == "GetAccessibleAtPoint") {
      gint32 x = 0, y = 0;
      guint32 coords = 0;
      g_variant_get(Parameters, "(iiu)", &x, &y, &coords);
      // The point in the screen's coordinates, where the extents and the tree are.
      const TPoint origin = OriginIn(Node, coords);
      // A point (5, 5) relative to a parent at (100, 40) becomes (105, 45) on the screen.
      const TPoint p{x + origin.X, y + origin.Y};
      if (Method == "Contains") {
        TRect r;
        InfoOf(Node, &r);
        return g_variant_new("(b)", gboolean(r.Contains(p)));
      }
      const TAccessibleNode* at = tree_->At(Node.Id, p);
      return g_variant_new("(@(so))", at ? Ref(at->Id) : NullRef());
    }
    if (Method == "GetExtents") {
      guint32 coords = 0;
      g_variant_get(Parameters, "(u)", &coords);
      const TRect r = ExtentsIn(Node, coords);
      // The outer parentheses are the reply's argument list, the inner ones the single structure
      // declared for GetExtents. GetPosition and GetSize return two separate integers and so have
      // only one pair.
      return g_variant_new("((iiii))", r.Left, r.Top, r.Width(), r.Height());
    }
    if (Method == "GetPosition") {
      guint32 coords = 0;
      g_variant_get(Parameters, "(u)", &coords);
      const TRect r = ExtentsIn(Node, coords);
      return g_variant_new("(ii)", r.Left, r.Top);
    }
    if (Method == "GetSize") {
      // The size does not depend on the origin, and screen coordinates spare the search for one.
      const TRect r = ExtentsIn(Node, ATSPI_COORD_TYPE_SCREEN);
      return g_variant_new("(ii)", r.Width(), r.Height());
    }
    if (Method == "GetLayer")
      return g_variant_new(
          "(u)", guint32(Node.Info.Role == TAccessibleRole::Frame     ? ATSPI_LAYER_WINDOW
                         : Node.Info.Role == TAccessibleRole::ToolTip ? ATSPI_LAYER_POPUP
                                                                      : ATSPI_LAYER_WIDGET));
    if (Method == "GetMDIZOrder") return g_variant_new("(n)", gint16(0));
    if (Method == "GrabFocus") return g_variant_new("(b)", gboolean(tree_->GrabFocus(Node.Id)));
    if (Method == "GetAlpha") return g_variant_new("(d)", 1.0);
    return nullptr;
  }

  GVariant* CallAction(const TAccessibleNode& Node, const std::string& Method,
                       GVariant* Parameters) {
    const std::vector<std::string>& actions = Node.Info.Actions;
    // Handled before the index is read, because it is the one method of this interface without an
    // argument; the others all take one integer.
    if (Method == "GetActions") {
      GVariantBuilder b;
      g_variant_builder_init(&b, G_VARIANT_TYPE("a(sss)"));
      for (const std::string& a : actions) g_variant_builder_add(&b, "(sss)", a.c_str(), "", "");
      return g_variant_new("(a(sss))", &b);
    }
    gint32 index = -1;
    g_variant_get(Parameters, "(i)", &index);
    const bool valid = index >= 0 && std::size_t(index) < actions.size();
    // The index goes to the tree unchecked by valid, and the tree's own answer tells the client
    // whether the action ran.
    if (Method == "DoAction")
      return g_variant_new("(b)", gboolean(tree_->DoAction(Node.Id, index)));
    // A string has to be returned even for an index out of range, so it is empty then.
    if (Method == "GetName" || Method == "GetLocalizedName")
      return g_variant_new("(s)", valid ? actions[std::size_t(index)].c_str() : "");
    if (Method == "GetDescription" || Method == "GetKeyBinding") return g_variant_new("(s)", "");
    return nullptr;
  }

  // ------------------------------------------------------------------------------------------
  // Events

  void Signal(std::uint32_t Id, const char* Interface, const char* Member, const char* Detail,
              gint32 Detail1, GVariant* Data) {
    // Left empty: the signature demands the dictionary, but no properties are sent along.
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    // A null destination sends the signal to everyone who listens. The 0 after Detail1 is the
    // second detail, unused here. Data is usually a fresh variant with a floating reference, which
    // the message takes over, so callers do not free it.
    g_dbus_connection_emit_signal(bus_, nullptr, Path(Id).c_str(), Interface, Member,
                                  g_variant_new("(siiva{sv})", Detail, Detail1, 0, Data, &props),
                                  nullptr);
  }

  void Emit(const TAccessibleEvent& E) {
    switch (E.Change) {
      case TAccessibleChange::ChildAdded:
        Signal(E.Object, kEventObject, "ChildrenChanged", "add", E.Index, Ref(E.Child));
        // A new top-level window is announced a second time as a window event. The node is looked
        // up again and may be missing, in which case only the first signal goes out.
        if (const TAccessibleNode* child = tree_->Find(E.Child);
            child && child->Info.Role == TAccessibleRole::Frame)
          Signal(E.Child, kEventWindow, "Create", "", 0, g_variant_new_int32(0));
        break;
      case TAccessibleChange::ChildRemoved:
        // The reference is built from the id alone, so it can still name an object that has left
        // the tree.
        Signal(E.Object, kEventObject, "ChildrenChanged", "remove", E.Index, Ref(E.Child));
        break;
      case TAccessibleChange::NameChanged:
        Signal(E.Object, kEventObject, "PropertyChange", "accessible-name", 0,
               g_variant_new_string(E.Text.c_str()));
        break;
      case TAccessibleChange::DescriptionChanged:
        Signal(E.Object, kEventObject, "PropertyChange", "accessible-description", 0,
               g_variant_new_string(E.Text.c_str()));
        break;
      case TAccessibleChange::StateChanged:
        // Finds the state's bus word; Detail1 is 1 when the state was gained and 0 when it was
        // lost. A state without a row in kStates sends nothing here.
        for (const TStateName& s : kStates)
          if (s.State == E.State)
            Signal(E.Object, kEventObject, "StateChanged", s.Name, E.On ? 1 : 0,
                   g_variant_new_int32(0));
        // Screen readers follow the active window through the window events.
        if (E.State == asActive)
          Signal(E.Object, kEventWindow, E.On ? "Activate" : "Deactivate", "", 0,
                 g_variant_new_int32(0));
        break;
      case TAccessibleChange::Focused:
        Signal(E.Object, kEventFocus, "Focus", "", 0, g_variant_new_int32(0));
        break;
    }
  }

  // Owned by the bridge and held by its thread from constructor to destructor.
  GMainContext* context_;
  GDBusConnection* bus_ = nullptr;           ///< the accessibility bus, once connected
  GDBusConnection* session_ = nullptr;       ///< the session bus, while it is asked for the address
  bool gone_ = false;                        ///< no accessibility bus: the bridge does nothing
  int wakeFd_ = -1;                          ///< the context's wake-up descriptor
  int rounds_ = 0;                           ///< Dispatch calls until the look started (2)
  std::unique_ptr<TAccessibleSource> tree_;  ///< the program's tree
  // Shared by the asynchronous steps, so that one cancel in the destructor ends whichever is under
  // way.
  GCancellable* cancel_;
  // The parsed kIntrospection; null until StartLooking.
  GDBusNodeInfo* info_ = nullptr;
  guint subtree_ = 0;
  guint cache_ = 0;
  // This program's name on the accessibility bus, empty until Attach.
  std::string unique_;
  std::string desktopName_;
  std::string desktopPath_;
  // Written through SetProperty and read back through Property; the bridge itself does not use it.
  gint32 appId_ = 0;
  std::string address_;         ///< the accessibility bus's, when the environment names it
  std::string sessionAddress_;  ///< else the session bus's, which knows it
};

}  // namespace

}  // namespace lyth

// Takes ownership of Tree in every case: it is deleted when nullptr is returned, and otherwise
// lives as long as the bridge, which is handed over as a plain pointer from new. C linkage keeps
// the name unmangled, so it can be looked up by that name.
extern "C" lyth::TAccessibilityBridge* lyth_atspi_bridge_1(lyth::TAccessibleSource* Tree) {
  std::unique_ptr<lyth::TAccessibleSource> tree(Tree);
  const char* address = std::getenv("AT_SPI_BUS_ADDRESS");
  const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // A variable that is set but empty counts as not set. With neither address there is nowhere to
  // look, so no bridge is made.
  const bool direct = address && *address;
  if (!direct && (!session || !*session)) return nullptr;
  // With a direct address, session may be null, and a std::string must not be built from a null
  // pointer; the empty string stands in for it.
  return new lyth::TAtSpiBridge(std::move(tree), direct ? address : "", direct ? "" : session);
}

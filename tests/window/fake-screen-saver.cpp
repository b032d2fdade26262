// The desktop's screen saver as the program sees it on a private session bus:
// it owns org.freedesktop.ScreenSaver and prints a line for every request to
// keep the screen awake ("inhibit") or to let it rest again ("uninhibit"), so
// that a test can follow what the program asks of the desktop. It prints
// "ready" once it owns the name. Given a file, it also writes there who asked
// to keep the screen awake and why, "NAME: REASON", a line a request, as a
// desktop would list them.
#include <dbus/dbus.h>

#include <cstdio>

namespace {

constexpr const char* screenSaver = "org.freedesktop.ScreenSaver";

void noteWhoAsks(DBusMessage* call, std::FILE* askers) {
  if (askers == nullptr) return;
  const char* name = "";
  const char* reason = "";
  if (!dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &reason,
                             DBUS_TYPE_INVALID))
    name = reason = "(no name and reason given)";
  std::fprintf(askers, "%s: %s\n", name, reason);
  std::fflush(askers);
}

// Answers one call; what it is not asked to stand in for, it refuses.
DBusMessage* answer(DBusMessage* call, dbus_uint32_t& lastCookie, std::FILE* askers) {
  if (dbus_message_is_method_call(call, screenSaver, "Inhibit")) {
    noteWhoAsks(call, askers);
    std::puts("inhibit");
    ++lastCookie;
    DBusMessage* reply = dbus_message_new_method_return(call);
    dbus_message_append_args(reply, DBUS_TYPE_UINT32, &lastCookie, DBUS_TYPE_INVALID);
    return reply;
  }
  if (dbus_message_is_method_call(call, screenSaver, "UnInhibit")) {
    std::puts("uninhibit");
    return dbus_message_new_method_return(call);
  }
  if (dbus_message_get_type(call) != DBUS_MESSAGE_TYPE_METHOD_CALL) return nullptr;
  return dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, "not part of this stand-in");
}

}  // namespace

int main(int argc, char** argv) {
  std::FILE* askers = argc > 1 ? std::fopen(argv[1], "w") : nullptr;
  if (argc > 1 && askers == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* bus = dbus_bus_get(DBUS_BUS_SESSION, &error);
  if (bus == nullptr) {
    std::fprintf(stderr, "fake-screen-saver: %s\n", error.message);
    return 1;
  }
  if (dbus_bus_request_name(bus, screenSaver, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
      DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
    std::fprintf(stderr, "fake-screen-saver: cannot own %s\n", screenSaver);
    return 1;
  }
  std::puts("ready");
  std::fflush(stdout);
  dbus_uint32_t lastCookie = 0;
  while (dbus_connection_read_write(bus, -1)) {
    while (DBusMessage* call = dbus_connection_pop_message(bus)) {
      if (DBusMessage* reply = answer(call, lastCookie, askers)) {
        dbus_connection_send(bus, reply, nullptr);
        dbus_message_unref(reply);
      }
      dbus_message_unref(call);
      std::fflush(stdout);
    }
  }
  return 0;
}

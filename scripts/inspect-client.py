#!/usr/bin/env python3
"""Drives a running Trevo client from outside, through its loopback inspector.

The client must be a build with the inspector (cmake -DTREVO_INSPECTOR=ON; the
run and test scripts configure it). The client writes <config dir>/inspector.json
with the port and the token; this script reads it, then walks the steps:

  main-screen     wait until the main screen shows
  sign-in-screen  open the e-mail sign-in screen (skipped when already signed in)
  signed-in       sign in with the demo account of the service stand-in
  connected       tap the connect button, wait for "connected" (60 s)
  disconnected    tap it again, wait for "unConnected"

--until STEP stops after STEP. Exit status: 0 done, 1 a step failed,
2 no inspector to talk to, 3 an item the step needs is missing.
"""

import argparse
import json
import os
import shutil
import socket
import sys
import tempfile
import time

STEPS = ["main-screen", "sign-in-screen", "signed-in", "connected", "disconnected"]
DEMO_EMAIL = "demo@trevo.dev"
DEMO_PASSWORD = "Demo1234!"


class StepFailed(Exception):
    pass


class MissingItem(Exception):
    pass


def say(message):
    print(message, flush=True)


def default_config_dir():
    base = os.environ.get("XDG_CONFIG_HOME") or os.path.join(os.path.expanduser("~"), ".config")
    return os.path.join(base, "trevo")


def process_alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    return True


def read_info(path, timeout):
    """The inspector's {"port","token","pid"} of a running client, waiting for it to start."""
    deadline = time.monotonic() + timeout
    last_problem = "no file " + path
    while time.monotonic() < deadline:
        try:
            with open(path, encoding="utf-8") as handle:
                info = json.load(handle)
            if process_alive(int(info["pid"])):
                return info
            last_problem = "%s names process %s, which has ended" % (path, info["pid"])
        except FileNotFoundError:
            pass
        except (ValueError, KeyError, TypeError) as error:
            last_problem = "unreadable %s: %s" % (path, error)
        time.sleep(0.2)
    raise StepFailed(last_problem)


class Inspector:
    def __init__(self, info, timeout=30.0):
        self.token = info["token"]
        self.connection = socket.create_connection(("127.0.0.1", int(info["port"])), timeout=timeout)
        self.stream = self.connection.makefile("rwb")

    def call(self, command, **fields):
        request = dict(fields, token=self.token, cmd=command)
        self.stream.write(json.dumps(request).encode("utf-8") + b"\n")
        self.stream.flush()
        line = self.stream.readline()
        if not line:
            raise StepFailed("the client closed the inspector connection")
        return json.loads(line)

    def ok(self, command, **fields):
        answer = self.call(command, **fields)
        if not answer.get("ok"):
            error = answer.get("error", "")
            if error.startswith("no item named "):
                raise MissingItem(error[len("no item named "):])
            raise StepFailed("%s %s: %s" % (command, fields.get("name", ""), error))
        return answer

    def state(self):
        return self.ok("state")

    def item(self, name):
        """The item's description, or None when there is none of that name."""
        answer = self.call("query", name=name)
        return answer if answer.get("ok") else None

    def visible(self, name):
        found = self.item(name)
        return bool(found and found.get("visible"))

    def text(self, name):
        return self.ok("text", name=name)["text"]

    def click(self, name):
        self.ok("click", name=name)

    def type(self, name, text):
        return self.ok("type", name=name, text=text, clear=True)


def wait_until(what, check, timeout, interval=0.2):
    deadline = time.monotonic() + timeout
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() >= deadline:
            raise StepFailed("timed out after %g s waiting for %s" % (timeout, what))
        time.sleep(interval)


def wait_for_item(inspector, name, timeout):
    """Waits until the item shows; MissingItem when it never exists at all."""
    try:
        return wait_until(name + " to show", lambda: inspector.visible(name), timeout)
    except StepFailed:
        if inspector.item(name) is None:
            raise MissingItem(name)
        raise


class Screenshots:
    """Numbered PNGs of each step. The client writes only into its configuration
    directory or /tmp, so it writes into a private folder under /tmp first."""

    def __init__(self, inspector, folder):
        self.inspector = inspector
        self.folder = os.path.abspath(folder) if folder else None
        self.count = 0
        if self.folder:
            os.makedirs(self.folder, exist_ok=True)

    def take(self, name):
        if not self.folder:
            return
        self.count += 1
        file_name = "%02d-%s.png" % (self.count, name)
        staging = tempfile.mkdtemp(prefix="trevo-shots-", dir="/tmp")
        try:
            staged = os.path.join(staging, file_name)
            self.inspector.ok("screenshot", path=staged)
            target = os.path.join(self.folder, file_name)
            shutil.move(staged, target)
            say("  screenshot " + target)
        finally:
            shutil.rmtree(staging, ignore_errors=True)


def step_main_screen(inspector, shots, args):
    wait_until("the main screen", lambda: inspector.state()["route"] == "/main" and inspector.visible("screen:/main"),
               args.start_timeout)
    state = inspector.state()
    say("  main screen shows (signState %s, connectState %s)" % (state["signState"], state["connectState"]))
    shots.take("main-screen")


def step_sign_in_screen(inspector, shots, args):
    if inspector.state()["signState"] == "signIn":
        say("  already signed in: no sign-in screen needed")
        return
    if inspector.visible("signInEmail"):
        say("  the sign-in screen is open already")
    elif inspector.visible("homeSignBlockedLink"):
        say("  tap homeSignBlockedLink")
        inspector.click("homeSignBlockedLink")
    else:
        # The user block starts the browser sign-in; while that is pending the
        # home screen offers the e-mail sign-in through its link.
        if inspector.item("tabSettings") is None:
            raise MissingItem("tabSettings (and no visible homeSignBlockedLink)")
        say("  tap tabSettings")
        inspector.click("tabSettings")
        wait_for_item(inspector, "settingsUserBlock", 10)
        say("  tap settingsUserBlock (starts the browser sign-in)")
        inspector.click("settingsUserBlock")
        time.sleep(0.5)
        if not inspector.visible("signInEmail"):
            if inspector.item("tabHome") is None:
                raise MissingItem("tabHome")
            say("  tap tabHome")
            inspector.click("tabHome")
            wait_for_item(inspector, "homeSignBlockedLink", 10)
            say("  tap homeSignBlockedLink")
            inspector.click("homeSignBlockedLink")
    wait_for_item(inspector, "signInEmail", 10)
    say("  route " + inspector.state()["route"])
    shots.take("sign-in-screen")


def step_signed_in(inspector, shots, args):
    if inspector.state()["signState"] == "signIn":
        say("  signed in already")
        return
    for name in ("signInEmail", "signInPassword", "signInButton"):
        wait_for_item(inspector, name, 10)
    inspector.type("signInEmail", args.email)
    inspector.type("signInPassword", args.password)
    say("  typed %s and the password" % args.email)
    shots.take("sign-in-filled")
    inspector.click("signInButton")
    say("  tap signInButton")
    wait_until("signState signIn", lambda: inspector.state()["signState"] == "signIn", args.sign_in_timeout)
    say("  signed in (route %s)" % inspector.state()["route"])
    shots.take("signed-in")


def open_dialog(inspector):
    """The text of an open dialog, or None."""
    for name in ("infoDialogText", "confirmDialogText"):
        found = inspector.item(name)
        if found is not None and found.get("visible"):
            return found.get("text", "")
    return None


def dismiss_notice(inspector):
    """An information dialog (such as the proxy to set by hand on a desktop the
    client cannot configure) covers the screen until OK is pressed."""
    if not inspector.visible("infoDialogOk"):
        return
    say("  dialog: %s" % open_dialog(inspector))
    inspector.click("infoDialogOk")
    say("  tap infoDialogOk")
    wait_until("the dialog to close", lambda: not inspector.visible("infoDialogOk"), 5)


def show_home(inspector):
    dismiss_notice(inspector)
    if inspector.item("tabHome") is not None and not inspector.visible("homeConnectButton"):
        say("  tap tabHome")
        inspector.click("tabHome")
    wait_for_item(inspector, "homeConnectButton", 10)


def home_line(inspector):
    """The home screen's state and mode texts, those it has, and an open dialog."""
    dialog = open_dialog(inspector)
    parts = ["dialog %r" % dialog] if dialog is not None else []
    for name in ("homeStateText", "homeModeLine", "homeModeText"):
        found = inspector.item(name)
        if found is not None and "text" in found:
            parts.append("%s %r" % (name, found["text"]))
    return ", ".join(parts)


def wait_for_connect_state(inspector, wanted, timeout):
    seen = []

    def reached():
        current = inspector.state()["connectState"]
        if not seen or seen[-1] != current:
            seen.append(current)
            say("  connectState " + current)
        return current == wanted

    try:
        wait_until("connectState " + wanted, reached, timeout, interval=0.25)
    except StepFailed as failure:
        raise StepFailed("%s (%s)" % (failure, home_line(inspector)))


def step_connected(inspector, shots, args):
    show_home(inspector)
    if inspector.state()["connectState"] != "unConnected":
        raise StepFailed("the connection is not idle: " + inspector.state()["connectState"])
    say("  " + home_line(inspector))
    inspector.click("homeConnectButton")
    say("  tap homeConnectButton")
    wait_for_connect_state(inspector, "connected", args.connect_timeout)
    say("  " + home_line(inspector))
    shots.take("connected")
    dismiss_notice(inspector)


def step_disconnected(inspector, shots, args):
    show_home(inspector)
    inspector.click("homeConnectButton")
    say("  tap homeConnectButton")
    wait_for_connect_state(inspector, "unConnected", args.connect_timeout)
    say("  " + home_line(inspector))
    shots.take("disconnected")


RUNNERS = {
    "main-screen": step_main_screen,
    "sign-in-screen": step_sign_in_screen,
    "signed-in": step_signed_in,
    "connected": step_connected,
    "disconnected": step_disconnected,
}


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("info", nargs="?",
                        help="inspector.json or the client's configuration directory "
                             "(default: $XDG_CONFIG_HOME/trevo, else ~/.config/trevo)")
    parser.add_argument("--until", choices=STEPS, default=STEPS[-1], help="last step to run (default: all)")
    parser.add_argument("--screenshot-dir", help="save a PNG of the window after each step here")
    parser.add_argument("--email", default=DEMO_EMAIL)
    parser.add_argument("--password", default=DEMO_PASSWORD)
    parser.add_argument("--start-timeout", type=float, default=60.0, help="seconds to wait for the client to start")
    parser.add_argument("--sign-in-timeout", type=float, default=30.0)
    parser.add_argument("--connect-timeout", type=float, default=60.0)
    return parser.parse_args(argv)


def main(argv):
    args = parse_arguments(argv)
    path = args.info or default_config_dir()
    if os.path.isdir(path) or not path.endswith(".json"):
        path = os.path.join(path, "inspector.json")
    try:
        info = read_info(path, args.start_timeout)
        inspector = Inspector(info)
    except (StepFailed, OSError) as error:
        print("no inspector to talk to: %s" % error, file=sys.stderr)
        return 2
    say("client %s on port %s" % (info["pid"], info["port"]))

    shots = Screenshots(inspector, args.screenshot_dir)
    steps = STEPS[: STEPS.index(args.until) + 1]
    for number, step in enumerate(steps, start=1):
        say("[%d/%d] %s" % (number, len(steps), step))
        try:
            RUNNERS[step](inspector, shots, args)
        except MissingItem as missing:
            print("missing item: %s (step %s)" % (missing, step), file=sys.stderr)
            return 3
        except (StepFailed, OSError, ValueError) as failure:
            print("step %s failed: %s" % (step, failure), file=sys.stderr)
            return 1
        say("done: " + step.replace("-", " "))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

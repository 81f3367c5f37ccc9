#!/usr/bin/env bash
# End to end on a Linux desktop session of its own: the client built by
# `make run`'s build, the stand-in service with its exit relay, the stand-in
# core, GNOME's proxy settings in a keyfile backend. Signs in, connects in
# proxy mode, proves a proxied rule goes through the relay and a direct rule
# does not, disconnects and checks the earlier proxy setting is back.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TREVO_RUN_BUILD:-$root/build-run}"
work="$(mktemp -d)"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CURRENT_DESKTOP=GNOME GSETTINGS_BACKEND=keyfile QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
ln -sf "$build/sandbox/core/trevo-core-standin" "$build/src/trevo-core-linux-amd64"

# The user's own setting before the client touches it.
gsettings set org.gnome.system.proxy mode 'auto'
gsettings set org.gnome.system.proxy autoconfig-url 'http://wpad.example/proxy.pac'

"$build/sandbox/trevo-sandbox" --port 18765 > "$work/sandbox.log" 2>&1 & pids+=($!)
mkdir -p "$work/site" && echo "hello through trevo" > "$work/site/index.html"
python3 -m http.server 18999 --bind 127.0.0.1 --directory "$work/site" > "$work/web.log" 2>&1 & pids+=($!)
sleep 1
"$build/src/trevo" > "$work/client.log" 2>&1 & pids+=($!)

python3 "$root/scripts/inspect-client.py" --until connected
[ "$(gsettings get org.gnome.system.proxy mode)" = "'manual'" ]
port="$(gsettings get org.gnome.system.proxy.http port)"
echo "system proxy: 127.0.0.1:$port"

curl -fsS -x "http://127.0.0.1:$port" "http://relay.sandbox.test:18999/" | grep -q "hello through trevo"
curl -fsS -x "http://127.0.0.1:$port" "http://direct.sandbox.test:18999/" | grep -q "hello through trevo"
journal="$(curl -fsS http://127.0.0.1:18765/__sandbox/relay/journal)"
echo "relay journal: $journal"
echo "$journal" | grep -q "relay.sandbox.test"
if echo "$journal" | grep -q "direct.sandbox.test"; then echo "the direct rule went through the relay" >&2; exit 1; fi

python3 - "$XDG_CONFIG_HOME/trevo/inspector.json" <<'PY'
import json, socket, sys, time
info = json.load(open(sys.argv[1]))
s = socket.create_connection(("127.0.0.1", info["port"]))
f = s.makefile("rw")
def ask(cmd, **kw):
    kw.update(token=info["token"], cmd=cmd)
    f.write(json.dumps(kw) + "\n"); f.flush()
    return json.loads(f.readline())
ask("click", name="homeConnectButton")
for _ in range(60):
    if ask("state").get("connectState") == "unConnected":
        break
    time.sleep(0.5)
else:
    sys.exit("still connected")
PY
sleep 1
[ "$(gsettings get org.gnome.system.proxy mode)" = "'auto'" ]
[ "$(gsettings get org.gnome.system.proxy autoconfig-url)" = "'http://wpad.example/proxy.pac'" ]
echo "disconnected; the earlier proxy setting is back"

# A client killed while connected leaves the core and the proxy working; the
# next start stops that core and puts the earlier setting back.
python3 "$root/scripts/inspect-client.py" --until connected > /dev/null
client="${pids[-1]}"
kill -9 "$client"
sleep 1
pgrep -f "trevo-core-linux-amd64" > /dev/null
curl -fsS -x "http://127.0.0.1:$port" "http://relay.sandbox.test:18999/" | grep -q "hello through trevo"
echo "client killed: the core still runs and the proxy still works"
"$build/src/trevo" > "$work/client2.log" 2>&1 & pids+=($!)
python3 "$root/scripts/inspect-client.py" --until main-screen > /dev/null
for _ in $(seq 1 20); do
  pgrep -f "trevo-core-linux-amd64" > /dev/null || break
  sleep 0.5
done
if pgrep -f "trevo-core-linux-amd64" > /dev/null; then echo "the leftover core still runs" >&2; exit 1; fi
[ "$(gsettings get org.gnome.system.proxy mode)" = "'auto'" ]
echo "next start: the leftover core stopped and the earlier proxy setting is back"
echo "e2e: passed"

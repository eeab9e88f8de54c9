#!/usr/bin/env bash
# Installs the build into a temporary prefix (cmake --install: nothing is rebuilt) and runs what
# was installed: the files are where the desktop and systemd look, both programs answer
# --version, the installed server starts from the installed config and makes its secrets
# owner-only, and the installed game, pointed at it, signs in, takes a driver name, reaches the
# lobby and opens a room; after a restart of the server the account is still there.
# Usage: installed-tree.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kv-install-XXXXXX")
prefix=$work/prefix
server_pid=""
game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*.log; do [ -f "$log" ] && { echo "--- $log" >&2; tail -n 30 "$log" >&2; }; done
    exit 1
}
# The sanitizers of a debug build have nothing to say about these processes' exits.
export ASAN_OPTIONS=detect_leaks=0

cmake --install "$build" --prefix "$prefix" > "$work/install.log" || fail "cmake --install"

for file in games/kestrovan sbin/kestrovan-server \
        share/applications/org.kestrovan.Kestrovan.desktop share/metainfo/org.kestrovan.Kestrovan.metainfo.xml \
        share/icons/hicolor/48x48/apps/kestrovan.png share/icons/hicolor/64x64/apps/kestrovan.png \
        share/icons/hicolor/128x128/apps/kestrovan.png share/icons/hicolor/256x256/apps/kestrovan.png \
        share/icons/hicolor/scalable/apps/kestrovan.svg \
        share/man/man6/kestrovan.6.gz share/man/man8/kestrovan-server.8.gz \
        share/doc/kestrovan/copyright share/doc/kestrovan-server/copyright \
        share/doc/kestrovan-server/examples/server-http.json \
        lib/systemd/system/kestrovan-server.service etc/kestrovan/server.json; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done
grep -qx "ExecStart=$prefix/sbin/kestrovan-server run --config $prefix/etc/kestrovan/server.json --http-config /var/lib/kestrovan/server-http.json" \
    "$prefix/lib/systemd/system/kestrovan-server.service" || fail "the unit does not start the installed server with its config"

[ "$("$prefix/games/kestrovan" --version)" = "kestrovan $version" ] || fail "kestrovan --version"
[ "$("$prefix/sbin/kestrovan-server" --version)" = "kestrovan-server $version" ] || fail "kestrovan-server --version"

# --- The installed server, from the installed config (on loopback, on ports nobody else uses) ---
state=$work/state
mkdir -p "$state"
echo '{"http_bind": "127.0.0.1", "http_port": 0}' > "$state/server-http.json"
room_port=$(( 20000 + RANDOM % 20000 ))
start_server() {
    "$prefix/sbin/kestrovan-server" run --config "$prefix/etc/kestrovan/server.json" --bind 127.0.0.1 \
        --port "$room_port" --http-config "$state/server-http.json" > "$work/server-$1.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 300); do
        grep -q "kestrovan-server ready" "$work/server-$1.log" && break
        kill -0 "$server_pid" 2>/dev/null || fail "the installed server stopped at its start"
        sleep 0.1
    done
    http_port=$(sed -n 's|.*messages at http://127.0.0.1:\([0-9]*\).*|\1|p' "$work/server-$1.log")
    [ -n "$http_port" ] || fail "the installed server named no HTTP address"
}
stop_server() {
    kill -TERM "$server_pid"
    wait "$server_pid" || fail "the installed server did not stop cleanly on SIGTERM"
    server_pid=""
}
start_server first
[ "$(stat -c %a "$state/server-http.json")" = 600 ] || fail "the server's secrets are readable by others"
grep -q '"account_secret"' "$state/server-http.json" || fail "the first start made no account secret"

# --- The installed game, driven through its console ---------------------------------------------
data=$work/data
mkdir -p "$data"
write_game_config() {
    printf '{"ContentServer": "http://127.0.0.1:%s", "ServerAddress": "127.0.0.1", "ServerPort": %s}\n' \
        "$http_port" "$room_port" > "$data/config.json"
}
start_game() {
    coproc GAME { exec "$prefix/games/kestrovan" --headless --console --data-dir "$data" 2> "$work/game-$1.log"; }
    game_pid=$GAME_PID
}
reply=""
ask() {  # one command; its replies in $reply (a query after it marks their end)
    printf '%s\npref get KvSync\n' "$1" >&"${GAME[1]}"
    reply=""
    local line
    while IFS= read -r -t 120 line <&"${GAME[0]}"; do
        [[ $line == *'"key":"KvSync"'* ]] && return 0
        reply+="$line"$'\n'
    done
    fail "the game stopped answering after: $1"
}
until_shown() {  # PATH PATTERN: runs frames until `get PATH` matches
    for _ in $(seq 300); do
        ask "get $1"
        [[ $reply =~ $2 ]] && return 0
        ask "wait 0.2"
        sleep 0.02  # the server answers on the wall clock
    done
    fail "get $1 never showed $2"
}
quit_game() {
    printf 'quit\n' >&"${GAME[1]}"
    wait "$game_pid" || true
    game_pid=""
}

write_game_config
start_game first
ask "frames 3"
ask "click ConsentOverlay/ButtonAccept"
ask "wait 10.6"
ask "click AdOverlay/ButtonClose"
until_shown PlayFabManager '"accountServer":"http://127.0.0.1:'"$http_port"'"'
until_shown PlayFabManager '"signedIn":true'
until_shown CanvasMenu/LoginPanel '^\{"active":true'
ask "click CanvasMenu/LoginPanel/NameInputField"
ask "type Budi Santoso"
ask "key Return"
until_shown CanvasMenu/LoginPanel/Sukses '^\{"active":true'
ask "click CanvasMenu/LoginPanel/buttonCancel"
ask "click CanvasMenu/HomePanel/ButtonMultiplayer"
until_shown Online/OnlineManager '"clientState":"JoinedLobby"'
ask "wait 5"
ask "click CanvasOnline/PanelLobby/ButtonCreateRoom"
ask "call CanvasOnline/CreateRoomPanel/RoomNameInput TextInput SetText Konvoi"
ask "call Online/OnlineManager OnlineManager ButtonCreateRoom"
until_shown Online/OnlineManager '"inRoom":true'
quit_game

# --- A restart keeps the account: the next start signs in under the name it took ---------------
stop_server
start_server second
write_game_config
start_game second
ask "frames 3"
ask "wait 10.6"
ask "click AdOverlay/ButtonClose"
until_shown PlayFabManager '"signedIn":true'
until_shown CanvasMenu/HomePanel/AccountInfo/PemainName 'Budi Santoso'
ask "get CanvasMenu/LoginPanel"
[[ $reply =~ ^\{\"active\":false ]] || fail "the name dialog opened again: the account was not kept"
quit_game
stop_server

# --- The window's icon comes from the installed theme, under a virtual display -------------------
if command -v xvfb-run > /dev/null; then
    printf 'frames 2\nquit\n' > "$work/window.txt"
    xvfb-run -a -s "-screen 0 1280x720x24" "$prefix/games/kestrovan" --data-dir "$work/window-data" \
        --script "$work/window.txt" > "$work/window.log" 2>&1 || fail "the installed game's window did not open"
    grep -qF "[Window] The window's icon is $prefix/share/icons/hicolor/256x256/apps/kestrovan.png" "$work/window.log" \
        || fail "the window's icon was not found in the installed tree"
else
    echo "xvfb-run is not installed: the window's icon is not checked"
fi
echo "The installed tree at a temporary prefix works"

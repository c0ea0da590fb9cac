#!/usr/bin/env bash
# Installs the Debian packages of a build on this machine, uses what they
# installed as a shop would, and removes them again:
#   - dpkg -i (then apt-get -f install for their dependencies);
#   - /usr/bin/quillory prints the sample document (the stream is checked by
#     previewing it) and a spreadsheet (through the installed reader plug-in);
#   - a CUPS queue made with the installed `quillory cups-add` prints a PDF
#     through a running scheduler (a private cupsd on a loopback port that
#     runs the filters installed in CUPS's own folder) to a socket printer;
#   - the installed quillory-server starts with the installed settings as its
#     own system user on a loopback port, creates a user and converts a PDF;
#   - dpkg -r, then dpkg --purge, leave no file of theirs behind (file lists
#     compared before and after).
# Everything it starts is stopped and the packages are purged on the way
# out, also when a step fails, so what runs next finds the machine as it was.
# Run as root: bash tools/scripts/package-round-trip.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:?usage: package-round-trip.sh BUILD_DIR}")
source_dir=$(realpath "$(dirname "$0")/../..")
[ "$(id -u)" -eq 0 ] || { echo "package-round-trip: run as root" >&2; exit 1; }

work=$(mktemp -d /tmp/quillory-round-trip-XXXXXX)
chmod 0755 "$work"
pids=()
packages=()

say() { echo "-- package round trip: $*"; }
fail() { echo "package round trip FAILED: $*" >&2; exit 1; }

cleanup() {
  local status=$?
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  local installed=()
  for package in "${packages[@]}"; do
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -qv 'not-installed'; then installed+=("$package"); fi
  done
  if [ ${#installed[@]} -gt 0 ]; then
    say "purging ${installed[*]} on the way out"
    dpkg --purge "${installed[@]}" >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Every file and folder where packages put things, outside the ones the
# package tools and the tests themselves change.
snapshot() {
  find /etc /usr /lib /var/lib /opt -xdev \
    \( -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/lib/systemd/deb-systemd-helper-enabled/multi-user.target.wants \
       -o -path /var/lib/ucf -o -path /var/lib/polkit-1 -o -path /etc/ld.so.cache -o -path /var/lib/man-db \) -prune -o -print |
    LC_ALL=C sort
}

say "building the packages"
cmake --build "$build" --target package -- -j"$(nproc)" >"$work/package.log" 2>&1 || { cat "$work/package.log"; fail "the packages were not built"; }
mapfile -t debs < <(ls "$build"/packages/*.deb)
[ ${#debs[@]} -ge 5 ] || fail "expected at least five packages in $build/packages, found ${#debs[@]}"
for deb in "${debs[@]}"; do packages+=("$(dpkg-deb -f "$deb" Package)"); done
say "packages: ${packages[*]}"

say "lintian"
lintian --suppress-tags initial-upload-closes-no-bugs,shared-library-lacks-version,package-name-doesnt-match-sonames,maintscript-calls-ldconfig,pkg-config-unavailable-for-cross-compilation \
  --fail-on error,warning "${debs[@]}" || fail "lintian found a tag the README does not explain"

snapshot >"$work/before.txt"

say "dpkg -i"
dpkg -i "${debs[@]}" || true
DEBIAN_FRONTEND=noninteractive apt-get -f install -y -qq >/dev/null
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}\n' "$package" | grep -q 'install ok installed' || fail "$package is not installed"
done

# The installed programs use the installed libraries, never the build's.
for program in /usr/bin/quillory /usr/bin/quillory-server /usr/libexec/quillory/filter/rastertoquillory /usr/bin/tovaro /usr/bin/setdeck; do
  [ -e "$program" ] || continue
  if ldd "$program" | grep -e "not found" -e "$build"; then fail "$program does not run from the installed libraries"; fi
done

say "quillory print, with the installed command line"
mkdir -p "$work/device"
QUILLORY_DEVICE_ROOT="$work/device" /usr/bin/quillory print "$source_dir/samples/sample-document.txt"
[ -s "$work/device/Testout.txt" ] || fail "the sample left no printer stream in Testout.txt"
QUILLORY_DEVICE_ROOT="$work/device" /usr/bin/quillory preview "$work/device/Testout.txt" --language pcl -o "$work/sample.png"
[ -s "$work/sample.png" ] || fail "the printed stream does not preview as a page"
# A spreadsheet is read by the renderer's reader plug-in, found where the package put it.
printf 'Item,Price\nTea,2.50\n' >"$work/prices.csv"
rm -f "$work/device/Testout.txt"
QUILLORY_DEVICE_ROOT="$work/device" /usr/bin/quillory print --no-preview "$work/prices.csv" || fail "the installed command line cannot print a spreadsheet"
[ -s "$work/device/Testout.txt" ] || fail "the spreadsheet left no printer stream in Testout.txt"

if dpkg-query -W python3-quillory >/dev/null 2>&1; then
  say "the installed Python package"
  # Imported as a root script would, writing compiled modules where it may.
  (cd "$work" && env -u PYTHONDONTWRITEBYTECODE QUILLORY_DEVICE_ROOT="$work/device" /usr/bin/python3 -c 'import quillory, pressmarkauto; print(quillory.__file__)') |
    grep -q '^/usr/lib/python3/dist-packages/quillory/' || fail "python3 does not import the installed package"
fi

say "a CUPS queue with the installed filter, printing a PDF through cupsd"
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
cups="$work/cups"
mkdir -p "$cups"/{etc,spool/tmp,log,cache,state,home}
chmod -R 0755 "$cups"
cups_port=$(free_port)
printer_port=$(free_port)
cat >"$cups/etc/cups-files.conf" <<EOF
ServerRoot $cups/etc
ServerBin /usr/lib/cups
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
RequestRoot $cups/spool
TempDir $cups/spool/tmp
CacheDir $cups/cache
StateDir $cups/state
ServerKeychain $cups/etc/ssl
Printcap $cups/state/printcap
ErrorLog $cups/log/error_log
AccessLog $cups/log/access_log
PageLog $cups/log/page_log
LogFilePerm 0644
FileDevice No
User lp
Group lp
SystemGroup root
EOF
echo "Community" >"$cups/etc/snmp.conf"
cat >"$cups/etc/cupsd.conf" <<EOF
LogLevel debug
MaxLogSize 0
Listen 127.0.0.1:$cups_port
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
# The printer: a socket on loopback that keeps what it is sent.
python3 - "$printer_port" "$work/printed.pcl" <<'EOF' &
import socket, sys
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", int(sys.argv[1])))
server.listen(1)
server.settimeout(300)
connection, _ = server.accept()
with open(sys.argv[2], "wb") as out:
    while True:
        data = connection.recv(65536)
        if not data:
            break
        out.write(data)
EOF
pids+=($!)
/usr/sbin/cupsd -f -c "$cups/etc/cupsd.conf" -s "$cups/etc/cups-files.conf" >"$cups/log/cupsd.out" 2>&1 &
pids+=($!)
export CUPS_SERVER="127.0.0.1:$cups_port" CUPS_ENCRYPTION=Never
for _ in $(seq 100); do lpstat -r >/dev/null 2>&1 && break; sleep 0.2; done
lpstat -r >/dev/null 2>&1 || { cat "$cups/log/cupsd.out" "$cups/log/error_log" 2>/dev/null; fail "cupsd did not start on 127.0.0.1:$cups_port"; }
HOME="$cups/home" /usr/bin/quillory cups-add RoundTrip --driver drv-pcl --uri "socket://127.0.0.1:$printer_port"
job=$(lp -d RoundTrip "$source_dir/samples/sample-document.pdf" | sed -n 's/^request id is \([^ ]*\).*/\1/p')
[ -n "$job" ] || fail "lp took no job"
for _ in $(seq 300); do
  [ -z "$(lpstat -W not-completed -o RoundTrip 2>/dev/null)" ] && break
  sleep 0.5
done
lpstat -W completed -o RoundTrip | grep -q "^$job " || { tail -50 "$cups/log/error_log"; fail "job $job did not complete"; }
grep -q "rastertoquillory" "$cups/log/error_log" || fail "the job did not run the installed filter"
wait "${pids[0]}" || true
[ -s "$work/printed.pcl" ] || { tail -50 "$cups/log/error_log"; fail "the printer received nothing"; }
/usr/bin/quillory preview "$work/printed.pcl" --language pcl -o "$work/printed.png"
compgen -G "$work/printed*.png" >/dev/null || fail "what the queue printed does not preview as pages"
kill "${pids[1]}" 2>/dev/null || true
wait "${pids[1]}" 2>/dev/null || true
unset CUPS_SERVER CUPS_ENCRYPTION

say "the installed server, as its own user, with the installed settings"
id quillory-server >/dev/null || fail "the package made no quillory-server user"
[ "$(stat -c %U:%a /var/lib/quillory-server)" = "quillory-server:700" ] || fail "/var/lib/quillory-server is not the service's alone"
[ "$(stat -c %a /etc/quillory/server-password)" = 640 ] || fail "the password file is not 0640"
runuser -u quillory-server -- /usr/bin/quillory-server --check-config || fail "the installed settings do not check"
systemd-analyze verify --man=no /lib/systemd/system/quillory-server.service || fail "the service unit does not verify"
data="$work/server-data"
install -d -m 0700 -o quillory-server -g quillory-server "$data"
runuser -u quillory-server -- /usr/bin/quillory-server --config /etc/quillory/server.ini --data "$data" \
  --bind 127.0.0.1 --port 0 2>"$work/server.log" &
pids+=($!)
server_port=""
for _ in $(seq 100); do
  server_port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\);.*/\1/p' "$work/server.log")
  [ -n "$server_port" ] && break
  sleep 0.1
done
[ -n "$server_port" ] || { cat "$work/server.log"; fail "the installed server did not start"; }
printf 'jane-password\n' >"$work/jane"
/usr/bin/quillory users --server "127.0.0.1:$server_port" --login quillory --password-file /etc/quillory/server-password \
  --create jane --user-password-file "$work/jane"
/usr/bin/quillory users --server "127.0.0.1:$server_port" --login quillory --password-file /etc/quillory/server-password |
  grep -q jane || fail "the server does not list the user it made"
mkdir -p "$work/converted"
/usr/bin/quillory convert "$source_dir/samples/sample-document.pdf" --server "127.0.0.1:$server_port" --login quillory \
  --password-file /etc/quillory/server-password --user jane -o "$work/converted"
[ -s "$work/converted/sample-document.txt" ] || fail "the server converted nothing"
[ -f "$data/users.db" ] || fail "the server kept no users in its data folder"
kill "${pids[2]}"
wait "${pids[2]}" 2>/dev/null || true

say "dpkg -r, then dpkg --purge"
dpkg -L "${packages[@]}" | LC_ALL=C sort -u >"$work/owned.txt"
dpkg -r "${packages[@]}" >/dev/null
# Removing keeps the settings (a conffile) and what the service made.
while read -r path; do
  [ -d "$path" ] && continue # folders (and /lib, a link to one) are shared
  [ -f "$path" ] || [ -L "$path" ] || continue
  case "$path" in /etc/quillory/server.ini) continue ;; esac
  fail "$path is still there after dpkg -r"
done <"$work/owned.txt"
dpkg --purge "${packages[@]}" >/dev/null
snapshot >"$work/after.txt"
# What changed, less what another package owns (a dependency apt installed).
left=()
while read -r path; do
  dpkg -S "$path" >/dev/null 2>&1 || left+=("$path")
done < <(comm -13 "$work/before.txt" "$work/after.txt")
[ ${#left[@]} -eq 0 ] || fail "left behind after dpkg --purge: ${left[*]}"
gone=$(comm -23 "$work/before.txt" "$work/after.txt")
[ -z "$gone" ] || fail "removed files that were there before: $gone"
say "done: installed, printed, queued, served and removed without a trace"

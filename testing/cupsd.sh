#!/usr/bin/env bash
# A print server of a test's own: cupsd with its configuration, spool, state and socket in one
# folder, never the system's (which the package install may have started and which stays alone).
# Its queues print to files: `FileDevice Yes`, a driver whose one filter passes the PDF through
# unchanged, so the device file holds the PDF exactly as the program sent it.
#   testing/cupsd.sh start DIR [OWNER_PID]  starts it (ends with OWNER_PID when given), waits for
#                                           its socket and prints the CUPS_SERVER value
#   testing/cupsd.sh queue DIR NAME FILE    adds a ready queue NAME whose device is FILE
#   testing/cupsd.sh stop DIR               ends it
# Queues are stopped and refused with cupsdisable and cupsreject (CUPS_SERVER set).
set -euo pipefail
cmd=${1:-}
dir=${2:-}
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|queue|stop DIR ..." >&2
  exit 2
fi
socket="$dir/cups.sock"

case "$cmd" in
start)
  owner=${3:-}
  command -v cupsd >/dev/null || { echo "cupsd is missing (package cups-daemon)" >&2; exit 3; }
  command -v lpadmin >/dev/null || { echo "lpadmin is missing (package cups-client)" >&2; exit 3; }
  mkdir -p "$dir"/{spool,cache,state,log,bin/filter,ppd}
  # The scheduler's own helper starts the filters; the filters are ours.
  ln -sfn /usr/lib/cups/daemon "$dir/bin/daemon"
  printf '#!/bin/sh\nexec cat "${6:--}"\n' > "$dir/bin/filter/zep-pdf-copy"
  chmod 755 "$dir" "$dir/bin" "$dir/bin/filter" "$dir/bin/filter/zep-pdf-copy"
  cat > "$dir/cupsd.conf" <<EOF
Listen $socket
LogLevel warn
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
EOF
  cat > "$dir/cups-files.conf" <<EOF
FileDevice Yes
ServerRoot $dir
ServerBin $dir/bin
RequestRoot $dir/spool
TempDir $dir/spool
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
EOF
  cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
  pid=$!
  echo "$pid" > "$dir/cupsd.pid"
  if [ -n "$owner" ]; then
    # The server goes with the test that started it, however that ends.
    (while kill -0 "$owner" 2>/dev/null && kill -0 "$pid" 2>/dev/null; do sleep 1; done; kill "$pid" 2>/dev/null) \
      >/dev/null 2>&1 </dev/null &
  fi
  for _ in $(seq 1 100); do
    if [ -S "$socket" ] && CUPS_SERVER="$socket" lpstat -r >/dev/null 2>&1; then
      echo "$socket"
      exit 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "cupsd did not start:" >&2
  cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
  exit 1
  ;;
queue)
  name=${3:?queue name}
  file=${4:?device file}
  cat > "$dir/ppd/zep-file.ppd" <<'EOF'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "ZEPFILE.PPD"
*Manufacturer: "Zep"
*Product: "(Zep file printer)"
*ModelName: "Zep file printer"
*ShortNickName: "Zep file printer"
*NickName: "Zep file printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/pdf 0 zep-pdf-copy"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*ImageableArea Letter/Letter: "0 0 612 792"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/Letter: "612 792"
EOF
  CUPS_SERVER="$socket" lpadmin -p "$name" -E -v "file://$file" -P "$dir/ppd/zep-file.ppd" 2>&1 |
    grep -v "deprecated" >&2 || true
  CUPS_SERVER="$socket" lpstat -p "$name" >/dev/null
  ;;
stop)
  if [ -f "$dir/cupsd.pid" ]; then
    pid=$(cat "$dir/cupsd.pid")
    kill "$pid" 2>/dev/null || true
    # Gone before the caller removes its folder.
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    rm -f "$dir/cupsd.pid"
  fi
  ;;
*)
  echo "unknown command $cmd" >&2
  exit 2
  ;;
esac

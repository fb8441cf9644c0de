# Sourced by journey.sh: Vexlor's windows as an X11 window manager lists
# them. Needs $work and fail.
#   x11_views             the route's window list: TITLE|X|Y|WIDTH|HEIGHT|
#                         FOCUSED|ID a line, from _NET_CLIENT_LIST, client
#                         areas as the X server has them; FOCUSED is ? where
#                         the manager keeps no _NET_ACTIVE_WINDOW
#   find_window TITLE [SECONDS]  its id once the manager lists it, focused
#   client_geometry ID    "X Y WIDTH HEIGHT" of its client area
#   x11_screen_size       "WIDTH HEIGHT"
#   open_splash           by mouse: Alt+H, a double click on the icon, Unlock
#   colours_in WINDOW X Y W H  "COUNT RRGGBB" a line, commonest first, of
#                         that part of the window as the X server shows it
#   composing_shown WINDOW X Y W H  more than a caret is drawn there
#   ink_side WINDOW X Y W H  l or r: the side of that part of the window
#                         its text sits nearer to
#   contrast RRGGBB RRGGBB  their WCAG contrast ratio, as "4.5"
#   halftone IMAGE X Y W H  of the ink in that part of a picture of text,
#                         the share in half tones (between a fifth and four
#                         fifths of the way from the background to the
#                         darkest ink), as "0.51": text enlarged from a
#                         smaller scale is mostly half tones

main_title='Vexlor - ACSII Extended Charector Set Translator'

managed_ids() {
    xprop -root _NET_CLIENT_LIST | sed -n 's/.*# //p' | tr -d ' ' | tr , '\n' |
        while read -r id; do [[ -n $id ]] && echo $((id)); done
}

client_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                             /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}

x11_screen_size() {
    xwininfo -root | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w, h}'
}

x11_views() {
    local active input id focused
    active=$(xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
    # The manager names the active window before the X server moves the
    # keyboard there; keys typed in between go elsewhere. Both must agree.
    input=$(xdotool getwindowfocus 2>/dev/null) || input=
    for id in $(managed_ids); do
        [[ "$(xprop -id "$id" WM_CLASS 2>/dev/null)" == *'"vexlor"'* ]] || continue
        focused='?'
        [[ -n $active ]] && { ((active == id)) && [[ $input == "$id" ]] && focused=yes || focused=no; }
        read -r x y w h <<<"$(client_geometry "$id")"
        echo "$(xdotool getwindowname "$id")|$x|$y|$w|$h|$focused|$id"
    done
}

find_window() {
    local id
    until_ok "${2:-10}" view_of "$1" || fail "no window \"$1\""
    id=$(view_of "$1" | cut -d'|' -f7)
    bring "$1"
    echo "$id"
}

open_splash() {
    xdotool key alt+h
    about=$(find_window 'About Vexlor')
    read -r ax ay _ _ <<<"$(client_geometry "$about")"
    xdotool mousemove $((ax + 34)) $((ay + 34)) click --repeat 2 --delay 60 1
    xdotool mousemove $((ax + 152)) $((ay + 220)) click 1
    splash=$(find_window 'Vexlor')
}

colours_in() {
    import -window "$1" -crop "$4x$5+$2+$3" +repage -depth 8 txt:- 2>/dev/null \
        | awk 'NR > 1 {print $3}' | sort | uniq -c | sort -rn | awk '{print $1, substr($2, 2, 6)}'
}

# composing_shown WINDOW X Y W H: more than a caret is drawn there: over 30
# dark pixels, or any tinted one, as input methods that compose in the
# highlight's colour draw.
composing_shown() {
    colours_in "$@" | perl -MList::Util=max,min -ne '
        my ($count, $hex) = split;
        my @rgb = map { hex } unpack "A2A2A2", $hex;
        $dark += $count if max(@rgb) < 96;
        $tinted = 1 if max(@rgb) - min(@rgb) > 40;
        END { exit !($tinted || $dark > 30) }'
}

# ink_side WINDOW X Y W H: the side of the area its text (dark pixels) sits
# nearer to, l or r; fails where there is none.
ink_side() {
    import -window "$1" -crop "$4x$5+$2+$3" +repage -colorspace gray -depth 8 txt:- 2>/dev/null |
        awk -F'[,:() ]+' -v w="$4" 'NR > 1 && $3 + 0 < 96 {
                if (min == "" || $1 < min) min = $1
                if ($1 > max) max = $1
            }
            END { if (min == "") exit 1; print (w - 1 - max < min) ? "r" : "l" }'
}

contrast() {
    python3 -c '
import sys
def l(hex):
    c = [int(hex[i:i + 2], 16) / 255 for i in (0, 2, 4)]
    c = [x / 12.92 if x <= 0.03928 else ((x + 0.055) / 1.055) ** 2.4 for x in c]
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]
a, b = sorted((l(sys.argv[1]), l(sys.argv[2])))
print("%.1f" % ((b + 0.05) / (a + 0.05)))' "$1" "$2"
}

halftone() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace gray -depth 8 gray:- | od -An -v -tu1 |
        awk '{for (i = 1; i <= NF; i++) {n[$i]++; all[++count] = $i}}
             END {ink = 255
                  for (v in n) {if (n[v] > most) {most = n[v]; bg = v + 0}; if (v + 0 < ink) ink = v + 0}
                  span = bg - ink
                  for (i = 1; i <= count; i++) if (all[i] < bg - 0.2 * span) {inked++; if (all[i] > ink + 0.2 * span) half++}
                  if (inked) printf "%.2f\n", half / inked}'
}

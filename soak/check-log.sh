#!/usr/bin/env bash
# Sums up a soak log: loops run, resident memory and the StackHeap table of the
# loops after the first (the first loads the libraries' own caches), and how far
# the music clock was from the picture. Fails when the table's entries or
# blocks in use grew past those of the second loop; memory and the heap's
# high-water mark are shown.
set -euo pipefail
awk '
  $1 == "loop" {
    n++
    if (n == 2) { rss0 = $10; el0 = $11; used0 = $12 }
    if (n >= 2) {
      if ($10 > rssmax) rssmax = $10
      if ($11 > el0) elemsMoved = 1
      if ($12 > used0) usedMoved = 1
      if (n == 2 || $11 < elmin) elmin = $11
      if (n == 2 || $12 < usedmin) usedmin = $12
    }
    if (n == 1 || $7 < leadmin) leadmin = $7
    if (n == 1 || $8 > leadmax) leadmax = $8
    rss = $10; wall = $3; clock = $5; picture = $6; fill = $13
    if (n == 2) fill0 = $13
  }
  END {
    if (n < 3) { print "soak: fewer than three loops logged"; exit 1 }
    printf "soak: %d loops in %.0f s; clock %.2f s, picture %.2f s\n", n, wall, clock, picture
    printf "soak: resident memory %d KiB at loop 2, %d KiB at the last, %d KiB at most\n", rss0, rss, rssmax
    printf "soak: StackHeap %d elements, %d in use at loop 2; %d..%d and %d..%d at the loop tops%s\n", el0, used0, elmin, el0, usedmin, used0, (elemsMoved || usedMoved) ? ": NO, they grew" : ""
    printf "soak: StackHeap high-water mark %d bytes at loop 2, %d at the last\n", fill0, fill
    printf "soak: music clock minus picture after each frame: %.2f .. %.2f ms\n", leadmin, leadmax
    if (elemsMoved || usedMoved) exit 1
  }' "$1"

# Demo report program for kelvane: says what it was given.
echo "Report: job ${1} x ${2} mm written to ${3}"

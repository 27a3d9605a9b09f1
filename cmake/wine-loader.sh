# Sourced by every script that starts a Windows program under Wine: sets wine_loader to the
# 64-bit loader, Debian's /usr/lib/wine/wine64, or else wine64 or wine from the PATH.
wine_loader=/usr/lib/wine/wine64
[ -x "$wine_loader" ] || wine_loader=$(command -v wine64 || command -v wine)

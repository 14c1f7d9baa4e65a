#!/usr/bin/env bash
# Builds the disk of the emulated x86-64 machine that runs the tests where
# this kernel cannot run 32-bit programs: a Debian guest from Debian's
# packages only (debootstrap, then apt inside it), with Wine, Xvfb, Mesa and
# the time zones, made into a raw ext4 image without loop mounts
# (mke2fs -d). The guest's Wine prefix is prepared by booting it once. The
# result is cached under $SQ_CACHE/vm and rebuilt only when what goes into it
# (this script or the guest's init) changes.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

suite=bookworm
# amd64 packages, then the 32-bit ones that need the i386 architecture.
packages=(linux-image-amd64 initramfs-tools kmod wine xvfb xauth tzdata
          procps x11-apps netpbm)
packages_i386=(wine32:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386 libgl1:i386 libxcomposite1:i386)

vm=$SQ_VM_DIR
init_src=$SQ_ROOT/scripts/vm-init.sh
key=$(cat "${BASH_SOURCE[0]}" "$init_src" | sha256sum | cut -c1-16)

fail() {
  echo "vm-image: $1" >&2
  if [ -n "${log:-}" ] && [ -f "$log" ]; then
    echo "--- last lines of $log:" >&2
    tail -n 30 "$log" >&2
  fi
  exit 1
}

ready() { [ -f "$vm/image.stamp" ] && [ "$(cat "$vm/image.stamp")" = "$key" ]; }
ready && exit 0

mkdir -p "$vm"
exec 8>"$vm/image.lock"
flock 8
ready && exit 0   # another set-up built it while we waited

for tool in debootstrap mke2fs qemu-system-x86_64; do
  command -v "$tool" >/dev/null || fail "$tool is missing (packages debootstrap, e2fsprogs, qemu-system-x86)"
done
[ "$(id -u)" -eq 0 ] || fail "building the guest needs root (debootstrap and chroot)"

# The mirror this machine's apt uses, so that the guest gets the same packages.
mirror_for() {   # suite -> URI
  local s=$1 u
  u=$(awk -v s="$s" '/^URIs:/{u=$2} /^Types:/{t=$0}
        /^Suites:/{for(i=2;i<=NF;i++) if($i==s && t ~ /deb( |$)/){print u; exit}}' \
        /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
  [ -n "$u" ] || u=$(awk -v s="$s" '$1=="deb"{i=2; if($2 ~ /^\[/){while($i !~ /\]$/) i++; i++}
        if($(i+1)==s){print $i; exit}}' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | head -n 1)
  echo "$u"
}
mirror=$(mirror_for "$suite")
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian
security=$(mirror_for "$suite-security")
[ -n "$security" ] || security=http://deb.debian.org/debian-security

start=$SECONDS
log=$vm/image.log
: >"$log"
root=$vm/root
new=$vm/new
mounted=()
cleanup() {
  local m
  for m in "${mounted[@]}"; do umount -l "$m" 2>/dev/null || true; done
  mounted=()
}
trap cleanup EXIT
rm -rf "$root" "$new"
mkdir -p "$root" "$new" "$vm/debs"

echo "vm-image: building the guest (Debian $suite from $mirror); about 3 minutes, once"
debootstrap --variant=minbase --arch=amd64 --cache-dir="$vm/debs" "$suite" "$root" "$mirror" \
  >>"$log" 2>&1 || fail "debootstrap failed"

cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror $suite main
deb $mirror $suite-updates main
deb $security $suite-security main
EOF
# Nothing inside is worth an fsync: a failed build starts again.
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/sq-unsafe-io"
# Nothing starts services inside the chroot.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
echo sq-vm >"$root/etc/hostname"

mount -t proc proc "$root/proc" && mounted+=("$root/proc")
mount --bind "$vm/debs" "$root/var/cache/apt/archives" && mounted+=("$root/var/cache/apt/archives")
in_root() { chroot "$root" env DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "$@" >>"$log" 2>&1; }
in_root dpkg --add-architecture i386 || fail "adding the i386 architecture failed"
in_root apt-get update -q || fail "apt-get update in the guest failed"
# The initramfs holds just what reaches the root disk (quick to make, unlike the default "most"), set before the kernel comes.
in_root apt-get install -y -q --no-install-recommends initramfs-tools \
  || fail "installing initramfs-tools in the guest failed"
printf '%s\n' virtio_pci virtio_blk ext4 >>"$root/etc/initramfs-tools/modules"
echo MODULES=list >"$root/etc/initramfs-tools/conf.d/sq.conf"
in_root apt-get install -y -q --no-install-recommends "${packages[@]}" "${packages_i386[@]}" \
  || fail "installing the guest's packages failed"
in_root apt-get clean
cleanup
rm -f "$root/usr/sbin/policy-rc.d" "$root/etc/dpkg/dpkg.cfg.d/sq-unsafe-io"

install -m 755 "$init_src" "$root/sbin/sq-init"
mkdir -p "$root/var/lib/sq" "$root/host"
kernel=$(ls "$root"/boot/vmlinuz-* 2>/dev/null | sort -V | tail -n 1)
initrd=$(ls "$root"/boot/initrd.img-* 2>/dev/null | sort -V | tail -n 1)
[ -n "$kernel" ] && [ -n "$initrd" ] || fail "the guest has no kernel or initramfs in /boot"
cp "$kernel" "$new/vmlinuz"
cp "$initrd" "$new/initrd"

# Room for the Wine prefix and what the tests write inside the guest.
size_mb=$(( $(du -sm "$root" | cut -f1) + 1536 ))
mke2fs -q -t ext4 -L sq-vm -d "$root" "$new/disk.img" "${size_mb}M" >>"$log" 2>&1 \
  || fail "making the ext4 image failed"
rm -rf "$root"

# One boot prepares the guest's Wine prefix on the image itself.
echo "vm-image: preparing the guest's Wine prefix (one boot)"
console=$new/prepare.log
timeout 900 qemu-system-x86_64 -accel tcg,thread=multi -cpu max,smap=off -smp 4 -m 3G \
  -nodefaults -display none -no-reboot -nic none \
  -drive file="$new/disk.img",format=raw,if=virtio \
  -kernel "$new/vmlinuz" -initrd "$new/initrd" \
  -append "root=/dev/vda rw console=ttyS0 quiet init=/sbin/sq-init sq_mode=prepare" \
  -serial file:"$console" >>"$log" 2>&1 || fail "the preparing boot failed (console: $console)"
grep -q 'sq-guest: prepared' "$console" || { log=$console; fail "the guest did not prepare its Wine prefix"; }

mv "$new/disk.img" "$vm/disk.img"
mv "$new/vmlinuz" "$vm/vmlinuz"
mv "$new/initrd" "$vm/initrd"
rm -rf "$new"
echo "$key" >"$vm/image.stamp"
echo "vm-image: guest ready in $vm ($((SECONDS - start)) s)"

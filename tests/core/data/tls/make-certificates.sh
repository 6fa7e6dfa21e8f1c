#!/bin/sh
# SPDX-FileCopyrightText: 2026 Nubeska developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Makes the certificates of the HTTP client's TLS table (run in this folder; the output is
# committed). One key serves every server certificate; the keys of the two authorities are not
# kept. trusted-ca.pem is the authority the tests add to the trust store.
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

openssl ecparam -name prime256v1 -genkey -noout -out server-key.pem

authority() { # name subject
    openssl ecparam -name prime256v1 -genkey -noout -out "$work/$1-key.pem"
    openssl req -x509 -new -key "$work/$1-key.pem" -subj "/CN=$2" -days 36500 \
        -addext "basicConstraints=critical,CA:true" -addext "keyUsage=critical,keyCertSign" \
        -out "$1.pem"
}
authority trusted-ca "Nubeska test authority"
authority untrusted-ca "Nubeska unknown authority"

# leaf name authority subject altnames startdate enddate
leaf() {
    mkdir -p "$work/db"
    : >"$work/db/index.txt"
    cat >"$work/ca.cnf" <<CNF
[ca]
default_ca = test
[test]
database = $work/db/index.txt
new_certs_dir = $work/db
serial = $work/db/serial
default_md = sha256
policy = any
copy_extensions = none
x509_extensions = leaf
[any]
commonName = supplied
[leaf]
basicConstraints = critical,CA:false
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
CNF
    if [ -n "$4" ]; then
        printf 'subjectAltName = %s\n' "$4" >>"$work/ca.cnf"
    fi
    openssl rand -hex 8 >"$work/db/serial"
    openssl req -new -key server-key.pem -subj "/CN=$3" -out "$work/$1.csr"
    openssl ca -batch -config "$work/ca.cnf" -cert "$2.pem" -keyfile "$work/$2-key.pem" \
        -startdate "$5" -enddate "$6" -in "$work/$1.csr" -out "$work/$1.full" -notext
    openssl x509 -in "$work/$1.full" -out "$1.pem"
}
leaf good trusted-ca 127.0.0.1 "IP:127.0.0.1" 20200101000000Z 21200101000000Z
leaf expired trusted-ca 127.0.0.1 "IP:127.0.0.1" 20200101000000Z 20210101000000Z
leaf wrong-host trusted-ca wrong.example "DNS:wrong.example" 20200101000000Z 21200101000000Z
leaf common-name-only trusted-ca 127.0.0.1 "DNS:other.example" 20200101000000Z 21200101000000Z
leaf no-alternative-names trusted-ca 127.0.0.1 "" 20200101000000Z 21200101000000Z
leaf untrusted untrusted-ca 127.0.0.1 "IP:127.0.0.1" 20200101000000Z 21200101000000Z
rm -f untrusted-ca.pem

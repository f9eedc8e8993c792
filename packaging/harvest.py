#!/usr/bin/env python3
"""Writes the component group SuiteFiles for an install image: one
component per file under INSTALLDIR, keeping the image's folders. Each
file's Id is its path with separators as dots (Cellwarden.exe,
Lang.V0409.dll), so the package can name the agent in its actions.

    harvest.py <image folder> <output .wxs>
"""
import hashlib
import os
import sys
import uuid
from xml.sax.saxutils import quoteattr

NAMESPACE = uuid.UUID('7f0d8a52-3c1e-4b9e-9d7a-0a6f3b5c2e11')


def ident(relative):
    text = relative.replace(os.sep, '.').replace('-', '_')
    if len(text) > 60:  # MSI identifiers stay short
        text = 'f' + hashlib.sha1(relative.encode()).hexdigest()[:40]
    return text


def main():
    image, output = sys.argv[1], sys.argv[2]
    lines = ['<?xml version="1.0" encoding="utf-8"?>',
             '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">', '  <Fragment>']
    components = []

    def walk(folder, relative, depth):
        pad = '  ' * depth
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            rel = os.path.join(relative, name) if relative else name
            if os.path.isdir(path):
                lines.append('%s<Directory Id=%s Name=%s>' % (pad, quoteattr('d_' + ident(rel)), quoteattr(name)))
                walk(path, rel, depth + 1)
                lines.append('%s</Directory>' % pad)
            else:
                cid = 'c_' + ident(rel)
                # A component's GUID stays the same for the same path.
                guid = str(uuid.uuid5(NAMESPACE, rel.replace(os.sep, '/'))).upper()
                lines.append('%s<Component Id=%s Guid="%s" Win64="yes">' % (pad, quoteattr(cid), guid))
                lines.append('%s  <File Id=%s Name=%s Source=%s KeyPath="yes"/>' % (
                    pad, quoteattr(ident(rel)), quoteattr(name),
                    quoteattr('$(var.SourceDir)/' + rel.replace(os.sep, '/'))))
                lines.append('%s</Component>' % pad)
                components.append(cid)

    lines.append('    <DirectoryRef Id="INSTALLDIR">')
    walk(image, '', 3)
    lines.append('    </DirectoryRef>')
    lines.append('    <ComponentGroup Id="SuiteFiles">')
    lines.extend('      <ComponentRef Id=%s/>' % quoteattr(c) for c in components)
    lines.append('    </ComponentGroup>')
    lines += ['  </Fragment>', '</Wix>', '']
    with open(output, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines))


if __name__ == '__main__':
    main()

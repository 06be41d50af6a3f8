#!/usr/bin/env python3
"""Writes a pseudo-translation of an extracted .ts file: every text becomes ⟦text⟧.

Usage: pseudo_translation.py IN.ts OUT.ts

Compiled with lrelease and put beside the program as qvclient.<ABBR>.qm, it shows on the screen every text
that passes through the translation (wrapped) and every one that does not (bare).
"""
import copy
import sys
import xml.etree.ElementTree as ET


def main():
    tree = ET.parse(sys.argv[1])
    for message in tree.iter('message'):
        source = message.find('source')
        translation = message.find('translation')
        if translation is None:
            translation = ET.SubElement(message, 'translation')
        translation.attrib.pop('type', None)
        translation.clear()
        translation.text = '⟦' + (source.text or '')
        children = [copy.deepcopy(child) for child in source]
        for child in children:
            translation.append(child)
        if children:
            children[-1].tail = (children[-1].tail or '') + '⟧'
        else:
            translation.text += '⟧'
    tree.write(sys.argv[2], encoding='utf-8', xml_declaration=True)


if __name__ == '__main__':
    main()

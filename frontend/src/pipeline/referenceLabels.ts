// A cheap look at the link and footnote labels a block's text may use or define, without
// parsing it. It may see labels that are none (in code, in link text); it never misses one.

/**
 * The loose form of a label: without white space, the ">" of block quotes the label may span
 * and backslashes, case-folded the way labels are matched. Labels that match have the same
 * loose form; different labels may share one, which only costs a definition handed over in vain.
 */
export function labelKey(label: string): string {
  return label
    .replace(/[\s>\\]+/g, '')
    .toLowerCase()
    .toUpperCase();
}

/** The loose form of a footnote label, given without its caret. */
export function footnoteKey(identifier: string): string {
  return labelKey(`^${identifier}`);
}

export interface LabelUse {
  /** Loose forms of every bracketed text (footnote labels keep their caret). */
  uses: Set<string>;
  /** Loose forms of the bracketed texts followed by a colon: possible definitions. */
  defines: Set<string>;
}

/**
 * Every text between "[" and the next "]" that holds no other bracket, a backslash escaping the
 * character after it inside. A label holds no unescaped bracket, so each label of the text, of
 * a reference or of a definition, is one of these.
 */
export function scanLabels(text: string): LabelUse {
  const uses = new Set<string>();
  const defines = new Set<string>();
  let open = -1;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code === 0x5b /* [ */) {
      open = i + 1;
    } else if (open >= 0 && code === 0x5c /* \ */) {
      i++;
    } else if (open >= 0 && code === 0x5d /* ] */) {
      // A label of only white space, ">" or backslashes ("[>]") has the empty loose form.
      const key = labelKey(text.slice(open, i));
      uses.add(key);
      if (text.charCodeAt(i + 1) === 0x3a /* : */) defines.add(key);
      open = -1;
    }
  }
  return { uses, defines };
}

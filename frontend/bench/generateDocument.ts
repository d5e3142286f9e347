// A Markdown document of about `bytes` bytes mixing what real documents hold: headings, nested
// lists, block quotes, tables, code, math, footnotes and raw HTML.

const sections: ((n: number) => string)[] = [
  (n) =>
    `## Section ${n}\n\nSome *emphasis*, **strong** text, \`code\`, a [link](https://example.com/${n}) and ~~strike~~.\n`,
  (n) =>
    `- item ${n}\n  - nested one\n  - nested two with **bold**\n    1. deeper\n    2. deeper still\n- [x] done ${n}\n- [ ] open\n`,
  (n) => `> Quote ${n} line one\n> continues here\n>\n> > nested quote with $a_${n}^2$\n`,
  (n) =>
    `| name | value | note |\n|:-----|------:|:----:|\n| a${n} | ${n} | x |\n| b | ${n * 2} | y |\n| c | ${n * 3} | z |\n`,
  (n) => `\`\`\`js\nfunction f${n}(a, b) {\n  return a + b * ${n}; // sum\n}\n\`\`\`\n`,
  (n) => `$$\n\\sum_{i=0}^{${n}} i^2 = \\frac{n(n+1)(2n+1)}{6}\n$$\n`,
  (n) => `<div align="center">\n\n**Centred ${n}** with <kbd>Ctrl</kbd>+<kbd>K</kbd>\n\n</div>\n`,
  (n) => `Footnote reference[^f${n}] in text.\n\n[^f${n}]: The note ${n}.\n`,
  (n) => `<details><summary>More ${n}</summary>\n\nHidden *text* here.\n\n</details>\n`,
];

export function generateDocument(bytes: number): string {
  const parts: string[] = ['# Generated document\n'];
  let size = parts[0].length;
  for (let n = 0; size < bytes; n++) {
    const part = sections[n % sections.length](n) + '\n';
    parts.push(part);
    size += part.length;
  }
  return parts.join('');
}

import { describe, expect, it } from 'vitest';
import { unified } from 'unified';
import { autolinkCandidates } from './autolinkPlugin';
import { markdownProcessor } from './markdownProcessor';

// The whole chain with the library's own autolink step.
function withLibrary() {
  let processor = unified() as unknown as ReturnType<typeof unified>;
  for (const [plugin, ...options] of markdownProcessor.attachers) {
    if ((plugin as unknown) !== autolinkCandidates) processor = processor.use(plugin, ...options);
  }
  return processor;
}

const library = withLibrary();

const fixtures: [string, string][] = [
  [
    'each kind of autolink',
    'www.example.com, http://a.b/c?d=e, HTTPS://X.ORG/y. WWW.UPPER.com\n\n' +
      'mail a.b+c@example.co.uk, mailto:me@ex.com, xmpp:me@ex.com/res, x@y\n',
  ],
  [
    'where autolinks are not taken',
    '[www.inside.com](/u) [ref www.ref.com][r] `www.code.com` <https://auto.link>\n\n' +
      'awww.example.com _www.a.com_ 1@2 a@b.c_ foo@bar.baz- (www.paren.com) www.x.com/a)b)\n\n' +
      '[r]: /ref\n',
  ],
  [
    'several in one text and around other nodes',
    'a www.one.com b www.two.com *c www.three.com* **d@e.com** ~~http://f.g~~\n',
  ],
  [
    'in tables, lists, quotes, headings and footnotes',
    '# www.head.com\n\n| a | b |\n|---|---|\n| www.cell.com | c@d.org |\n\n' +
      '- www.item.com\n  > quote x@y.com\n\nNote[^1]\n\n[^1]: www.note.com and https://n.o\n',
  ],
  // The parser itself takes most autolinks; these only the step after it finds. Each in a
  // paragraph of its own, so that each is a text of its own.
  [
    'after quotes, character references and markup',
    [
      '"www.q.com"',
      '"WWW.UP.COM"',
      '"HTTPS://X.ORG/y"',
      '"a@b.co"',
      '"mailto:m@e.com"',
      '"xmpp:x@e.com"',
      'a&amp;www.b.com',
      '&#42;www.c.com',
      '&quot;d@e.org&quot;',
      '<span>www.f.com</span>',
      '[a@b.co]',
      'a\\@b.co',
      '[http://a.org]',
      '[HTTPS://A.ORG]',
      '`x`www.a.org',
      '[mailto:m@e.com]',
      '[xmpp:x@e.com]',
    ].join('\n\n'),
  ],
  ['trailing punctuation and entities', 'www.a.com. www.b.com? www.c.com&amp; www.d.com&hl;\n'],
];

describe('the autolink step on candidate texts only', () => {
  it.each(fixtures)('%s: as the library makes them', async (_, markdown) => {
    const expected = String(await library.process(markdown));
    expect(String(await markdownProcessor.process(markdown))).toBe(expected);
  });
});

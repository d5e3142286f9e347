// The first document of a launch paid the engine's font lookups in the style and layout of its
// first screen: each family that the document's rules name and the system lacks is looked up
// again for every size and weight it is used at (5-10 ms a variant on Linux), which held the
// 5 KB document's first frame back by some 170 ms. A sample of the kinds of text the document
// view styles is laid out out of sight once the page has started, while the first document is
// still being processed, so that the lookups are done before it goes in.
//
// The math fonts are the page's own, fetched and decoded when text first uses them, and their
// rules hide that text until they are in: on the 1 MB document the first screen's formulas
// held the page's thread for another 50-85 ms just after its first frame. The faces most
// formulas use are loaded at the same time, before any document needs them.

/** One of each kind of text the document's rules style, math included. */
const SAMPLE = [
  '<h1>Aa <code>c</code></h1><h2>Aa <code>c</code></h2><h3>Aa</h3><h4>Aa</h4><h5>Aa</h5><h6>Aa</h6>',
  '<p>Aa <em>e</em> <strong>s <em>se</em></strong> <code>c</code> <a href="#a">l</a> <del>d</del>',
  ' <kbd>K</kbd><sup><a href="#b">1</a></sup></p>',
  '<ul><li>i<ul><li>n <strong>b</strong><ol><li>d</li></ol></li></ul></li></ul>',
  '<blockquote><p>q <em>e</em></p></blockquote>',
  '<table><thead><tr><th>h</th></tr></thead><tbody><tr><td>d</td></tr></tbody></table>',
  '<pre><code>f(a) { return a; }</code></pre>',
  '<p><span class="katex"><span class="katex-html"><span class="base">',
  '<span class="mord mathnormal">a</span><span class="mord">1</span>',
  '<span class="mop op-symbol large-op">∑</span>',
  '<span class="sizing reset-size6 size3 mtight"><span class="mord mathnormal mtight">i</span>',
  '<span class="mord mtight">2</span></span></span></span></span></p>',
  '<section class="footnotes"><ol><li><p>n</p></li></ol></section>',
].join('');

/**
 * The math faces most formulas use, as font shorthands: the main and math alphabets, the
 * larger sizes of operators and delimiters, the extra symbols.
 */
export const MATH_FACES: readonly string[] = [
  '1em KaTeX_Main',
  'bold 1em KaTeX_Main',
  'italic 1em KaTeX_Main',
  'italic 1em KaTeX_Math',
  '1em KaTeX_Size1',
  '1em KaTeX_Size2',
  '1em KaTeX_Size3',
  '1em KaTeX_Size4',
  '1em KaTeX_AMS',
];

/**
 * Lays the sample out in `parent`, in a closed shadow tree with the page's style sheets, so that
 * nothing that looks for the document's content finds it; takes it away once the frame after
 * the sheets apply has laid it out. Starts loading the math faces.
 */
export function warmDocumentFonts(parent: HTMLElement = document.body): void {
  const host = document.createElement('div');
  host.className = 'font-warmup';
  host.setAttribute('aria-hidden', 'true');
  const shadow = host.attachShadow({ mode: 'closed' });
  const sheets = [...document.querySelectorAll<HTMLElement>('link[rel="stylesheet"], style')].map(
    (sheet) => sheet.cloneNode(true) as HTMLElement,
  );
  const loaded = sheets
    .filter((sheet) => sheet instanceof HTMLLinkElement)
    .map((link) => new Promise((settle) => (link.onload = link.onerror = settle)));
  const sample = document.createElement('div');
  sample.className = 'markdown-body';
  sample.innerHTML = SAMPLE;
  shadow.append(...sheets, sample);
  // Absent where fonts cannot be loaded from script (the tests' DOM). Asked for before the
  // sample goes in: asked for after, the first call laid the sample out there and then.
  if ('fonts' in document) for (const face of MATH_FACES) void document.fonts.load(face);
  parent.append(host);
  void Promise.all(loaded).then(() =>
    requestAnimationFrame(() => requestAnimationFrame(() => host.remove())),
  );
}

import { isAllowedUrl } from '../pipeline';

const XLINK = 'http://www.w3.org/1999/xlink';
const URL_ATTRIBUTES: readonly [string | null, string][] = [
  [null, 'href'],
  [XLINK, 'href'],
  [null, 'src'],
];

// The library cleans its own markup already; this is the second line, for what would run
// script, embed another document or retarget the page's links.
const ACTIVE_ELEMENTS =
  'script, iframe, frame, object, embed, form, base, meta, link, set, animate';

/**
 * Parses a drawing's SVG markup into inert nodes without script, event handlers or links
 * outside the document's link rules. Links keep a plain `href`, which is what the document's
 * click handling reads, so a diagram link goes where a document link would and nowhere else.
 */
export function safeDrawing(markup: string): DocumentFragment {
  const template = document.createElement('template');
  template.innerHTML = markup;
  const content = template.content;
  for (const element of content.querySelectorAll(ACTIVE_ELEMENTS)) element.remove();
  for (const element of content.querySelectorAll('*')) {
    for (const { name } of [...element.attributes]) {
      if (name.toLowerCase().startsWith('on')) element.removeAttribute(name);
    }
    const isLink = element.localName === 'a';
    let link: string | null = null;
    for (const [space, name] of URL_ATTRIBUTES) {
      const url = element.getAttributeNS(space, name);
      if (url === null) continue;
      if (isLink) {
        link ??= url;
        element.removeAttributeNS(space, name);
      } else if (!isAllowedUrl('src', url)) {
        element.removeAttributeNS(space, name);
      }
    }
    if (!isLink) continue;
    element.removeAttribute('target');
    if (link !== null && isAllowedUrl('href', link)) element.setAttribute('href', link);
  }
  return content;
}

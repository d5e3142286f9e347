// Which URLs a document may carry. Everything is judged the way a browser would read the
// attribute: ASCII white space and control characters are ignored, schemes in any case.

const SCHEME = /^([a-z][a-z0-9+.-]*):/;

const LINK_SCHEMES = new Set(['http', 'https', 'mailto', 'tel']);
const IMAGE_SCHEMES = new Set(['http', 'https']);
const CITE_SCHEMES = new Set(['http', 'https']);

export type UrlAttribute = 'href' | 'src' | 'cite';

function normalized(url: string): string {
  // Browsers drop tabs and line breaks anywhere in a URL and C0 controls and blanks at its ends;
  // dropping all white space and controls here is stricter and sees the same scheme.
  // eslint-disable-next-line no-control-regex -- the control characters are what it drops
  return url.replace(/[\u0000-\u0020\u007f-\u009f\s]+/g, '').toLowerCase();
}

/** True when `url` may stand in the attribute: no scheme that runs script or embeds a document. */
export function isAllowedUrl(attribute: UrlAttribute, url: string): boolean {
  const value = normalized(url);
  const scheme = SCHEME.exec(value)?.[1];
  if (scheme === undefined) return true; // relative: a path, a query or a fragment
  // A single letter is a Windows drive ("C:/docs/a.png"), not a scheme.
  if (scheme.length === 1) return attribute !== 'cite';
  switch (attribute) {
    case 'href':
      return LINK_SCHEMES.has(scheme);
    case 'src':
      return IMAGE_SCHEMES.has(scheme) || value.startsWith('data:image/');
    case 'cite':
      return CITE_SCHEMES.has(scheme);
  }
}

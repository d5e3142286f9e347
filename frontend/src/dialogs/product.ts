// What the dialogs say about the product and its maker.
export const PRODUCT_NAME = 'Quillmere';
export const PRODUCT_TAGLINE = 'The simplest Markdown viewer.';

export const MAKER = {
  name: 'Quillmere contributors',
  websiteText: 'quillmere.app',
  websiteUrl: 'https://quillmere.app',
  copyright: '© 2026 Quillmere contributors',
} as const;

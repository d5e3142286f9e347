import type { Loader } from 'vega';

/** What a chart asks of its loader, told to the one drawing it. */
export interface ChartRequests {
  /** The chart named a URL to load (data, an image, a configuration); nothing was fetched. */
  refused(url: string): void;
  /** A link of the chart was clicked. */
  followed(href: string): void;
}

export function refusalMessage(url: string): string {
  return `Refused to load ${url}: a chart may use only the data written in the document`;
}

/**
 * A loader for the embedder that never reaches the network or the disk: every URL is refused
 * and reported. Inline data needs no loader. The view also asks the loader to clear a link
 * before it follows it, by a click on a link of its own that would take the window away; the
 * link is handed on instead and the view is told no.
 */
export function refusingLoader(requests: ChartRequests): Loader {
  const refuse = (uri: unknown): Promise<never> => {
    const url = String(uri);
    requests.refused(url);
    return Promise.reject(new Error(refusalMessage(url)));
  };
  return {
    load: refuse,
    http: refuse,
    file: refuse,
    sanitize(uri, options) {
      if (options?.context !== 'href') return refuse(uri);
      requests.followed(String(uri));
      return Promise.reject(new Error('Chart links are followed by the page'));
    },
  };
}

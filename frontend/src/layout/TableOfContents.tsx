import {
  memo,
  useCallback,
  useDeferredValue,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type MouseEvent,
} from 'react';
import { sameHeading, type Heading } from '../pipeline';
import { selectActiveTab, useAppStore } from '../store';
import { useDocumentContent } from '../view';
import { headingElementFinder } from './headingElements';
import { HeadingWatch } from './headingWatch';
import { handleHeadingClick } from './handleHeadingClick';

// Cut with an ellipsis like `truncate`, but by clipping: an element that hides its overflow has
// a layer of its own in the web view, and every layout of the page then went over one for each
// entry (on the 5 MB document's 7,000 headings, each layout while it went in took up to 0.5 s
// more).
const ENTRY = 'block py-1 px-2 rounded text-sm overflow-clip text-ellipsis whitespace-nowrap';
const ACTIVE_ENTRY = `${ENTRY} bg-[var(--link-color)] text-white font-medium`;
const INACTIVE_ENTRY = `${ENTRY} hover:bg-[var(--hover-bg)] text-[var(--text-color)]`;

/** The left inset of an entry: 8px, and 12px more for each level below the first. */
function headingInset(level: number): string {
  return `${(level - 1) * 12 + 8}px`;
}

interface EntryProps {
  heading: Heading;
  active: boolean;
  onSelect: (event: MouseEvent, id: string) => void;
}

// Kept apart so that a move of the highlight while scrolling renders only the two entries
// whose state changed, not the hundreds of a long document. Headings are compared by value: each
// new list (every part of a long document that goes in brings one) is made of new objects, and
// all of the 5 MB document's 7,000 entries rendered again for each.
const Entry = memo(function Entry({ heading, active, onSelect }: EntryProps) {
  return (
    <a
      href={`#${heading.id}`}
      title={heading.text}
      className={active ? ACTIVE_ENTRY : INACTIVE_ENTRY}
      style={{ paddingLeft: headingInset(heading.level) }}
      onClick={(event) => onSelect(event, heading.id)}
    >
      {heading.text}
    </a>
  );
}, sameEntry);

function sameEntry(before: EntryProps, after: EntryProps): boolean {
  return (
    before.active === after.active &&
    before.onSelect === after.onSelect &&
    sameHeading(before.heading, after.heading)
  );
}

interface HeadingListProps {
  headings: readonly Heading[];
  activeHeadingId: string;
  onSelect: (event: MouseEvent, id: string) => void;
}

// Apart from the sidebar, which renders again at every filling of the document container; with
// it, a save of a long document would go over its thousands of entries again, all unchanged.
const HeadingList = memo(function HeadingList({
  headings,
  activeHeadingId,
  onSelect,
}: HeadingListProps) {
  return (
    <div className="p-2 select-none">
      {headings.map((heading, index) => (
        <Entry
          key={index}
          heading={heading}
          active={heading.id === activeHeadingId}
          onSelect={onSelect}
        />
      ))}
    </div>
  );
});

/**
 * The active document's headings, with the one at the top of the view highlighted. The
 * highlight survives a change of document until the new headings are seen in the band, and
 * starts empty only when the sidebar is shown anew.
 */
export default function TableOfContents() {
  const headings = useAppStore((state) => selectActiveTab(state).headings);
  // A long document brings thousands of entries at once: they are made in the background, a
  // few at a time, so that the page goes on taking input and painting meanwhile.
  const listed = useDeferredValue(headings);
  const content = useDocumentContent();
  const [activeHeadingId, setActiveHeadingId] = useState('');
  const findElement = useMemo(() => headingElementFinder(content.container), [content]);
  // The same for every filling of the container, so that the entries do not render again each
  // time a part of a long document goes in.
  const findLatest = useRef(findElement);
  useLayoutEffect(() => {
    findLatest.current = findElement;
  }, [findElement]);
  const onSelect = useCallback(
    (event: MouseEvent, id: string) =>
      handleHeadingClick(event, id, (target) => findLatest.current(target), setActiveHeadingId),
    [],
  );

  // Follows each heading list and each filling of the container, never while scrolling.
  const watch = useRef<HeadingWatch | null>(null);
  useEffect(() => {
    const made = new HeadingWatch(setActiveHeadingId);
    watch.current = made;
    return () => {
      made.disconnect();
      watch.current = null;
    };
  }, []);
  useEffect(() => watch.current?.follow(headings, findElement), [headings, findElement]);

  if (headings.length === 0) {
    return (
      <div className="p-4 text-sm text-gray-500 text-center mt-10">
        No headings found in this document.
      </div>
    );
  }
  return <HeadingList headings={listed} activeHeadingId={activeHeadingId} onSelect={onSelect} />;
}
